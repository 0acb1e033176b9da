#pragma once
// The application: start-up in its order, the command line, File New and Open, page setup,
// About and help.

#include "app/ZarCommandLine.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QWidget;
class QPrinter;

namespace zar {

class CZarDoc;
class CMainFrame;

class CZarApp {
  public:
    CZarApp();
    ~CZarApp();
    static CZarApp* Instance();

    // Start-up; false ends the program before the window is shown (command-line switches
    // that end it, a failed File New).
    bool InitInstance(const QStringList& arguments);
    bool ProcessCommandLine(CZarCommandLineInfo& info);
    // Removes the plotting server's registration.
    bool Unregister();

    void OnFileNew();
    void OnFileOpen();
    void OnFilePageSetup();
    void OnAppAbout();

    CZarDoc* GetDocument() const { return doc_.get(); }
    CMainFrame* GetMainFrame() const { return frame_.get(); }
    QPrinter* GetPrinter();
    // Page margins in thousandths of an inch: left, top, right, bottom.
    const int* Margins() const { return margins_; }

  private:
    std::unique_ptr<CZarDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    int margins_[4] = {500, 750, 250, 500};
};

// Starts a program of the program folder without waiting.
bool StartDetachedProgram(const QString& path);
// The path of the plotting server beside the program.
QString PlotServerPath();
// Registers the plotting server library for this user (what its DllRegisterServer writes) when a
// class of it is not registered or names another library. False when it is not registered now.
bool EnsurePlotServerRegistered(const QString& library);
}  // namespace zar
