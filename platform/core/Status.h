#pragma once
// What an engine tells about the work it was given: a kind and a text for the user. Engines
// return it and never show it; the window that started the work shows it (ShowStatus), so that
// no engine shows a box and no worker waits for the window thread's answer.

#include <QString>

#include <utility>

namespace zar {

enum class StatusKind {
    Ok,           // done, nothing to tell
    Information,  // done, the text tells the outcome
    Warning,      // done, with a reservation the text names
    Error,        // not done; the text says why (empty when there is nothing to say)
};

struct Status {
    StatusKind kind = StatusKind::Ok;
    QString text;

    static Status Done() { return {}; }
    static Status Told(QString text) { return {StatusKind::Information, std::move(text)}; }
    static Status Warned(QString text) { return {StatusKind::Warning, std::move(text)}; }
    static Status Failed(QString text = QString()) { return {StatusKind::Error, std::move(text)}; }

    bool ok() const { return kind != StatusKind::Error; }
    // Whether there is something for the user to read.
    bool tells() const { return kind != StatusKind::Ok && !text.isEmpty(); }
};

// For windows: shows a status that tells something in the program's message box, information
// with the information icon, a warning or an error with the exclamation mark. Returns the
// button pressed (OK), 0 when there was nothing to show.
int ShowStatus(const Status& status);

}  // namespace zar
