/*
 * Carries window-style messages (number, wParam, lParam, optional payload) as Qt events. Each heap
 * MessageEvent is allocated behind a header naming the thread that made it. Freeing it on another
 * thread, or dropping its payload there, is handed to LetGoSoon. PostMessage queues an event and
 * SendMessage delivers one at once; a MessageMap maps numbers to handlers for a MessageReceiver.
 * RegisterWindowMessage gives each name a process-wide number under a mutex.
 */
#include "platform/messages/Messages.h"

#include "platform/core/FreedMemory.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace zar {

MessageEvent::MessageEvent(unsigned message, WPARAM wParam, LPARAM lParam, std::any payload)
    : QEvent(eventType()),
      message_(message),
      wParam_(wParam),
      lParam_(lParam),
      payload_(std::move(payload)),
      madeOn_(std::this_thread::get_id()) {}

MessageEvent::~MessageEvent() {
    // A batch of rows made on a worker is hundreds of kilobytes and thousands of texts of its
    // heap.
    if (payload_.has_value() && madeOn_ != std::this_thread::get_id())
        LetGoSoon(std::make_shared<std::any>(std::move(payload_)));
}

namespace {

// What stands before a message's memory: the thread that made it.
struct alignas(std::max_align_t) MadeOn {
    std::thread::id thread;
};

}  // namespace

// MadeOn is aligned to max_align_t, so its size is a multiple of that alignment and the event
// placed after it keeps full alignment.
void* MessageEvent::operator new(std::size_t size) {
    void* block = ::operator new(sizeof(MadeOn) + size);
    new (block) MadeOn{std::this_thread::get_id()};
    return static_cast<char*>(block) + sizeof(MadeOn);
}

// Steps back over the header to find which thread allocated the block; a block from another thread
// goes to LetGoSoon with a deleter for the whole block.
void MessageEvent::operator delete(void* message) {
    if (!message) return;
    void* const block = static_cast<char*>(message) - sizeof(MadeOn);
    if (static_cast<const MadeOn*>(block)->thread == std::this_thread::get_id()) {
        ::operator delete(block);
        return;
    }
    LetGoSoon(std::shared_ptr<void>(block, [](void* b) { ::operator delete(b); }));
}

QEvent::Type MessageEvent::eventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void MessageMap::on(unsigned message, MessageHandler handler) {
    handlers_[message] = std::move(handler);
}

bool MessageMap::handles(unsigned message) const {
    return handlers_.count(message) != 0;
}

// An entry whose handler is empty counts as not handled, and result is written only when a handler
// ran.
bool MessageMap::dispatch(const Message& message, LRESULT* result) const {
    const auto it = handlers_.find(message.message);
    if (it == handlers_.end() || !it->second) return false;
    const LRESULT r = it->second(message);
    if (result) *result = r;
    return true;
}

bool MessageMap::handleEvent(QEvent* event) const {
    if (event->type() != MessageEvent::eventType()) return false;
    auto* e = static_cast<MessageEvent*>(event);
    Message m{e->message(), e->wParam(), e->lParam(),
              e->payload().has_value() ? &e->payload() : nullptr};
    LRESULT result = 0;
    if (!dispatch(m, &result)) return false;
    e->setResult(result);
    return true;
}

bool MessageReceiver::event(QEvent* e) {
    if (map_.handleEvent(e)) return true;
    return QObject::event(e);
}

bool PostMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam,
                 std::any payload) {
    if (!target) return false;
    // The queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(target,
                                new MessageEvent(message, wParam, lParam, std::move(payload)));
    return true;
}

LRESULT SendMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam,
                    std::any payload) {
    if (!target) return 0;
    // The event lives on the stack and is delivered synchronously, so the header allocation is not
    // used and its payload is destroyed on this thread.
    MessageEvent event(message, wParam, lParam, std::move(payload));
    QCoreApplication::sendEvent(target, &event);
    return event.result();
}

namespace {
struct Registry {
    std::mutex mutex;
    QHash<QString, unsigned> byName;
    QHash<unsigned, QString> byNumber;
    unsigned next = kFirstRegisteredMessage;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

// An empty name gives 0, and so does any new name once numbers pass 0xFFFF. "Progress" and then
// "PROGRESS" get the same number, and byNumber keeps the first spelling.
unsigned RegisterWindowMessage(const QString& name) {
    if (name.isEmpty()) return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Names compare without regard to case, as window-message names always have.
    const QString key = name.toLower();
    auto it = r.byName.find(key);
    if (it != r.byName.end()) return *it;
    if (r.next > 0xFFFF) return 0;
    const unsigned number = r.next++;
    r.byName.insert(key, number);
    r.byNumber.insert(number, name);
    return number;
}

QString RegisteredMessageName(unsigned message) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.byNumber.value(message);
}

}  // namespace zar
