/*
 * Painting on the device goes through paintEngine() to the nested engine, where drawTextItem()
 * appends to one list in drawing order and the other drawing overrides discard their input.
 * Nothing clears that list, so a second render into the same device adds to the first.
 */
#pragma once
// A paint device that keeps every text drawn on it, with the font family it was asked in, and
// nothing else: what a widget writes, read by rendering it here.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>

#include <string>
#include <vector>

namespace orvik::test {

struct TPaintedText {
    std::string Text;
    std::string Family;
};

class TPaintedTexts : public QPaintDevice {
public:
    explicit TPaintedTexts(QSize ASize) : FSize(ASize) {}
    QPaintEngine* paintEngine() const override { return &FEngine; }
    // The live list, not a copy: further painting can reallocate it and invalidate references to
    // its entries.
    const std::vector<TPaintedText>& Drawn() const { return FEngine.Drawn; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TPaintedText& drawn : FEngine.Drawn) texts.push_back(drawn.Text);
        return texts;
    }

protected:
    int metric(PaintDeviceMetric AMetric) const override
    {
        switch (AMetric) {
        case PdmWidth: return FSize.width();
        case PdmHeight: return FSize.height();
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this by the same scale, so the ratio reads back as 1.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        // The DPI queries land here, so a 12 point font measures 12 * 96 / 72 = 16 pixels.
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
        // Called per laid-out run, so one string broken over lines gives several entries.
        void drawTextItem(const QPointF&, const QTextItem& AItem) override
        {
            Drawn.push_back({AItem.text().toStdString(), AItem.font().family().toStdString()});
        }
        Type type() const override { return User; }
        std::vector<TPaintedText> Drawn;
    };
    QSize FSize;
    // Mutable because the const paintEngine() must return a pointer that painting writes through.
    mutable TEngine FEngine;
};

} // namespace orvik::test
