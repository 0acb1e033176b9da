#pragma once
// The main window's status bar. A search's end note names what the extraction wrote and dropped
// and what the search program said: more than one line holds at the window's usual width. The
// bar shows every message whole, wrapped over as many lines as it takes (up to kMostLines; a
// longer one ends elided and is whole in the tool tip), and grows and shrinks with it.

#include <QStatusBar>

namespace zar {

class CNoteStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    static constexpr int kMostLines = 6;

    explicit CNoteStatusBar(QWidget* parent = nullptr);

    // Where the message is written: the bar less its margins and the widgets standing on it.
    QRect MessageRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Sets the bar's height to what the message needs at the bar's width.
    void Fit();

    int fittedWidth_ = -1;
};

}  // namespace zar
