#pragma once
// The pipe whose write end is the extraction program's standard error. The program writes each
// message whole, then posts its length; the launcher takes that many bytes. What the program
// writes is read as it comes (Drain, whenever the pipe has something), so that a program that
// writes much to its standard error never waits on a full pipe. A message is taken where the
// bytes before it show they are no message of ours (text a library wrote to standard error):
// those bytes are kept apart, their end shown with how the program ended. A message longer than
// the message buffer is cut at the buffer and the rest of it skipped, so the next message starts
// where it should.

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
    // What is held of what came and was not taken yet; beyond it the oldest bytes count as the
    // program's own text.
    static constexpr int kHeldBytes = 4 * 1024 * 1024;
    // What is kept of the program's own text.
    static constexpr int kKeptTextBytes = 16 * 1024;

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
    // For the child: it becomes its standard error.
    int WriteEnd() const { return writeFd_; }
    // For a watcher of the pipe: readable when something came.
    int ReadEnd() const { return readFd_; }
    // The parent's copy of the write end goes once the child runs, so that the child's end
    // is the last one and its exit reads as a broken pipe.
    void CloseWriteEnd();
    // Takes what is left, then closes the pipe; OwnText() stays.
    void Close();
    bool IsBroken() const { return broken_; }
    // Takes what comes whenever something comes, on the thread's event loop, until Close.
    void Watch();

    // Takes what the pipe holds now, without waiting; false once every writer has gone.
    bool Drain();
    // The message of length bytes the program posted.
    ReadResult Read(long long length);
    // The program's own text: what came that was no message, and what is left untaken.
    QString OwnText() const;

  private:
    // Moves the first count bytes held to the program's own text.
    void SetAside(qsizetype count);

    std::unique_ptr<QSocketNotifier> watch_;
    int readFd_ = -1;
    int writeFd_ = -1;
    bool broken_ = false;
    bool eof_ = false;
    int readError_ = 0;
    QByteArray held_;
    QByteArray own_;
};

}  // namespace zar
