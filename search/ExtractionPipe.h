#pragma once
// The extraction program's message channel: a pipe of its own, whose write end the program is
// handed under the same number (named by ZV_MESSAGE_FD), never its standard error. The program
// writes each message whole, then posts its length; the launcher takes that many bytes. What
// the program writes is read as it comes (Drain, whenever the pipe has something), so that the
// program never waits on a full pipe. Nothing but messages travels here: whatever the program or
// a library it loads writes to standard error is text to show, kept by whoever started it, and
// can neither be taken for a message nor move one. A message longer than the message buffer is
// cut at the buffer and the rest of it skipped, so the next message starts where it should.

#include "document/ChildProcess.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace zar {

// The first character of a pipe message names its kind: a .dta file written ("$" and its name),
// or a line of what the extraction did ("#" and "1118 of 1160 MS/MS spectra written"). A reader
// that knows only the names drops the other kind.
inline constexpr char16_t kDtaNameMark = u'$';
inline constexpr char16_t kSummaryMark = u'#';

class CExtractionPipe {
  public:
    // A pipe message is at most this many bytes (1024 UTF-16 units with the terminator).
    static constexpr int kBufferBytes = 2048;
    // What a length of -1 throws away.
    static constexpr int kDrainBytes = 1024;
    static constexpr int kPipeBytes = 150000;
    // What is held of what came and was not taken yet; beyond it nothing more is read until
    // some is taken, and the program waits on its pipe.
    static constexpr int kHeldBytes = 4 * 1024 * 1024;

    enum class Status {
        Message,  // text holds the message
        Drained,  // a length of -1: up to kDrainBytes were thrown away
        Empty,    // nothing was waiting in the pipe
        Broken,   // the writer is gone; nothing more is read from this pipe
        Skipped,  // the pipe broke before, or a length that names nothing
        Failed,   // the read failed: error holds the system error
    };
    struct ReadResult {
        Status status = Status::Skipped;
        QString text;
        int error = 0;
    };

    // What a message says: a .dta file written, a line of the summary, or neither.
    enum class Kind { DtaName, Summary, Other };
    // The kind of a message's text, and the text without its mark.
    static Kind KindOf(const QString& text, QString* rest = nullptr);

    CExtractionPipe();
    ~CExtractionPipe();
    CExtractionPipe(const CExtractionPipe&) = delete;
    CExtractionPipe& operator=(const CExtractionPipe&) = delete;

    // A new pipe (an open one is closed first); false when the system gives none.
    bool Open();
    bool IsOpen() const { return readFd_ >= 0; }
    // The write end, for the child.
    int WriteEnd() const { return writeFd_; }
    // Hands the write end to the child that start starts: kept open under its number, which
    // ZV_MESSAGE_FD names.
    void HandTo(ProgramStart& start) const;
    // For a watcher of the pipe: readable when something came.
    int ReadEnd() const { return readFd_; }
    // The parent's copy of the write end goes once the child runs, so that the child's end
    // is the last one and its exit reads as a broken pipe.
    void CloseWriteEnd();
    // Takes what is left, then closes the pipe.
    void Close();
    bool IsBroken() const { return broken_; }
    // Takes what comes whenever something comes, on the thread's event loop, until Close.
    void Watch();

    // Takes what the pipe holds now, without waiting; false once every writer has gone.
    bool Drain();
    // The message of length bytes the program posted.
    ReadResult Read(long long length);

  private:
    // Reading waits while kHeldBytes are held, and goes on once some are taken.
    void UpdateWatch();

    std::unique_ptr<QSocketNotifier> watch_;
    int readFd_ = -1;
    int writeFd_ = -1;
    bool broken_ = false;
    bool eof_ = false;
    int readError_ = 0;
    QByteArray held_;
};

}  // namespace zar
