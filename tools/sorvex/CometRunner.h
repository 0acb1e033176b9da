#pragma once
// Runs Comet (the Debian program "comet-ms"): finds it, asks it for its parameter template, and
// runs one search with an argument list, reporting the percentage it prints. Comet is killed
// with this process, so cancelling the search program leaves no search running.

#include <QByteArray>
#include <QString>

#include <functional>

namespace zar {

inline constexpr const char* kCometProgram = "comet-ms";

class CCometRunner {
  public:
    // Finds Comet on the PATH; false with a text when it is missing.
    bool locate(QString& error);
    QString program() const { return program_; }
    // "2019.01 rev. 5", known once templateText() has succeeded.
    QString version() const { return version_; }

    // Comet's own parameter template ("comet-ms -p" run in the open folder, whose files this
    // process reaches at `reach`), and Comet's version from it (else from Comet's usage); false
    // with a text, which says first when the program does not tell a version.
    bool templateText(int folder, const QString& reach, QString& text, QString& error);

    // Runs "comet-ms -P<params> -D<database> -N<outputBase> <spectra>" in the open folder
    // (entered through its descriptor: relative names are the folder's); Comet writes
    // <outputBase>.txt there. output gets Comet's console output as it comes (CCometProgress
    // reads how far it has gone from it). False with a text (the end of Comet's own output)
    // when it cannot be started or fails.
    bool search(int folder, const QString& paramsPath, const QString& database,
                const QString& spectraPath, const QString& outputBase,
                const std::function<void(const QByteArray& bytes)>& output, QString& error) const;

  private:
    bool readVersionFromUsage(QString& error);

    QString program_;
    QString version_;
};

}  // namespace zar
