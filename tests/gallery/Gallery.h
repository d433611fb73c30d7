#pragma once
// The window gallery: every window and popup of the program, built with sample data, shown
// offscreen in each style and saved as a picture.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace orvik::gallery {

struct TGalleryWindow {
    const char* Name; // file name part: letters, digits and "-"
    std::function<std::unique_ptr<QWidget>()> Build;
};

const std::vector<TGalleryWindow>& GalleryWindows();

std::unique_ptr<QWidget> BuildScreenViewWindow();
std::unique_ptr<QWidget> BuildMainForm();
std::unique_ptr<QWidget> BuildMainFormEditing();
std::unique_ptr<QWidget> BuildRetroControlsSample();
std::unique_ptr<QWidget> BuildPopupSample();
std::unique_ptr<QWidget> BuildWorkWindowSample();
std::unique_ptr<QWidget> BuildIconPickerWindow();
std::unique_ptr<QWidget> BuildPalettePickerWindow();
std::unique_ptr<QWidget> BuildDimensionSpinEditSample();
std::unique_ptr<QWidget> BuildDockHostSample();
std::unique_ptr<QWidget> BuildDockMenuSample();
std::unique_ptr<QWidget> BuildDockSizeDialog();
std::unique_ptr<QWidget> BuildMainFormLayoutSample();
std::unique_ptr<QWidget> BuildNewImageDialog();
std::unique_ptr<QWidget> BuildCanvasSizeDialog();
std::unique_ptr<QWidget> BuildLanguageChooser();
std::unique_ptr<QWidget> BuildSplashWindow();
std::unique_ptr<QWidget> BuildAboutBox();

} // namespace orvik::gallery
