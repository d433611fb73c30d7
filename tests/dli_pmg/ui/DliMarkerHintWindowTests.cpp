// The hint beside a DLI marker: what it writes, looked up in the chosen language.
#include "dli_pmg/ui/DliMarkerHintWindow.h"

#include "platform/AppText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvik::dli_marker_hint_window_tests {
namespace {

// A paint device that keeps the texts drawn on it and nothing else.
class TTextRecorder : public QPaintDevice {
public:
    explicit TTextRecorder(QSize ASize) : FSize(ASize) {}
    QPaintEngine* paintEngine() const override { return &FEngine; }
    std::vector<std::string> Texts() const { return FEngine.Texts; }

protected:
    int metric(PaintDeviceMetric AMetric) const override
    {
        switch (AMetric) {
        case PdmWidth: return FSize.width();
        case PdmHeight: return FSize.height();
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 96;
        }
    }

private:
    class TEngine : public QPaintEngine {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF&, const QTextItem& AItem) override { Texts.push_back(AItem.text().toStdString()); }
        Type type() const override { return User; }
        std::vector<std::string> Texts;
    };
    QSize FSize;
    mutable TEngine FEngine;
};

TEST(DliMarkerHintWindow, WritesTheLineAndAnEmptyEntryInTheChosenLanguage)
{
    const std::map<std::string, std::string> english = {
        {HashedTextKey("message", "DLI linia %d"), "DLI line %d"},
        {HashedTextKey("message", "brak zmian rejestrow"), "no register changes"},
    };
    SetAppTextLookup([&english](std::string_view AKey, std::string_view ADefault) {
        const auto it = english.find(std::string(AKey));
        return it != english.end() ? it->second : std::string(ADefault);
    });
    TDliColorEntry entry;
    entry.Line = 12;
    TDliMarkerHintWindow hint;
    hint.ShowForEntry(nullptr, entry, QPoint(0, 0));
    TTextRecorder recorder(hint.size());
    hint.render(&recorder);
    SetAppTextLookup({});
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"DLI line 12", "no register changes"}));
}

} // namespace
} // namespace orvik::dli_marker_hint_window_tests
