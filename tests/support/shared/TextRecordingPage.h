#pragma once
// A page that keeps the texts drawn on it, for tests and benchmarks that compare printouts.

#include <QPaintDevice>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zartest {

// A page that keeps the texts drawn on it, as a printer's driver receives them: each text item
// with the page it stands on and where its baseline starts (device pixels). The printing code
// under test calls NextPage where it would start a new sheet.
class TextRecordingPage : public QPaintDevice {
  public:
    struct Text {
        int page;
        QString text;
        QPointF at;
    };
    TextRecordingPage(int width, int height, int dpi = 96);
    ~TextRecordingPage() override;
    TextRecordingPage(const TextRecordingPage&) = delete;
    TextRecordingPage& operator=(const TextRecordingPage&) = delete;

    void NextPage() { ++page_; }
    int Pages() const { return page_ + 1; }
    const std::vector<Text>& Texts() const { return texts_; }
    // The texts in the order they were drawn.
    QStringList AllTexts() const;
    // The first text item that reads exactly so, or null.
    const Text* Find(const QString& text) const;
    QPaintEngine* paintEngine() const override;

  protected:
    int metric(PaintDeviceMetric which) const override;

  private:
    class Engine;
    int width_;
    int height_;
    int dpi_;
    int page_ = 0;
    std::vector<Text> texts_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace zartest
