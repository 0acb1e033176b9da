/*
 * Keeps each user message as a failed Status, in order, for the caller to show afterwards.
 */
#include "databases/PepmapProgress.h"

namespace zar {

void PepmapKeptMessages::showMessage(const QString& text) {
    messages_.push_back(Status::Failed(text));
}

Status PepmapKeptMessages::first() const {
    return messages_.empty() ? Status::Done() : messages_.front();
}

}  // namespace zar
