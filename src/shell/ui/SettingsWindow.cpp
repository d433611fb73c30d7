/*
 * Builds the settings window and its shortcut capture window in code, and runs both as modal
 * dialogs. The create functions place controls under fixed object names, and the dialog functions
 * and controllers later find many of them by those names, so a name is part of the contract
 * between building and reading. ShowSettingsDialog writes the caller's values and live shortcut
 * profiles only after OK with every colour readable; until then shortcut edits go to a working
 * copy held by the shortcut controller. That controller must be attached to its widgets before
 * RefreshProfiles fills them. Controllers are children of their dialog and die with it.
 */
#include "shell/ui/SettingsWindow.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/FontFamilies.h"
#include "platform/SettingsStore.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppFontBackend.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "platform/TextFiles.h"
#include "shell/AppFont.h"
#include "shell/RetroLook.h"
#include "shell/SettingsFile.h"
#include "shell/ShellText.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ShortcutSettingsRules.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"
#include "shell/ui/VisualStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik::settings_window_cpp {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

constexpr int LabelLeft = 12;
// Wide enough for the fallback font's "Czcionka programu".
constexpr int LabelWidth = 128;
// Labels run from 12 to 140 (LabelLeft + LabelWidth), so boxes starting at 142 clear them by two
// pixels. Widening the labels means moving this too, along with the colour edits and buttons that
// are placed by plain numbers.
constexpr int ComboLeft = 142;
// Shared by the tree's second column and by the row delegate, which works out the dividing line
// from it rather than from the header. Both must use the same width.
constexpr int ColumnRightWidth = 126;

// One colour setting: Name is the middle of its controls' object names, Key and Default give the
// label's text, and Field points to the member of TEditorSettingsValues that is read when the row
// is built and written after OK.
struct TColorRow {
    const char* Name;
    const char* Key;
    const char* Default;
    TColor TEditorSettingsValues::*Field;
};

// The position in this table sets the row's place on the page and its slot in the colour vector of
// ShowSettingsDialog. A new entry gets its label, swatch, edit and button without further code,
// but the page's minimum height has to grow by 36 for it.
constexpr TColorRow ColorRows[] = {
    {"PixelGrid", "settings.color.pixel_grid", "Siatka pikseli", &TEditorSettingsValues::PixelGridColor},
    {"TileGrid", "settings.color.tile_grid", "Siatka kafelkow", &TEditorSettingsValues::TileGridColor},
    {"CharacterGrid", "settings.color.character_grid", "Siatka znaku", &TEditorSettingsValues::CharacterGridColor},
    {"Selection", "settings.color.selection", "Zaznaczenie", &TEditorSettingsValues::SelectionColor},
    {"Thumbnail", "settings.color.thumbnail", "Ramka miniatury", &TEditorSettingsValues::ThumbnailViewColor},
    {"Icon", "settings.color.icons", "Kolor ikon", &TEditorSettingsValues::IconColor},
    {"MaskOverlay", "settings.color.mask_overlay", "Nakladka maski", &TEditorSettingsValues::MaskOverlayColor},
    {"KeyboardCursor", "settings.color.keyboard_cursor", "Kursor", &TEditorSettingsValues::KeyboardCursorColor},
};

// Joins the parts into an object name: the row "PixelGrid" with the part "ColorEdit" gives
// "SettingsPixelGridColorEdit". ShowSettingsDialog looks the edits up by the same call, and
// ColorButtonClick relies on the shared beginning to get from a button to its edit.
QString RowName(const TColorRow& row, const char* part)
{
    return QStringLiteral("Settings") + QString::fromLatin1(row.Name) + QString::fromLatin1(part);
}

// The common path for controls made here: registered with the form, named, put under the wanted
// parent and given the retro colours. It returns the pointer with its own type, so creation and
// use fit in one expression. Names must be unique within a form, because later lookups by
// findChild take one match.
template <typename T>
T* Named(QDialog* form, QWidget* parent, T* control, const QString& name)
{
    Own(form, control);
    control->setObjectName(name);
    if (parent != nullptr && control->parentWidget() != parent) control->setParent(parent);
    ApplyRetroControlStyle(control);
    return control;
}

QLabel* NewLabel(QDialog* form, QWidget* page, const char* name, const std::string& text, int left, int top,
                 int width = LabelWidth)
{
    auto* label = Named(form, page, new QLabel(ToQString(text), page), QString::fromLatin1(name));
    label->setGeometry(left, top, width, 18);
    return label;
}

QPushButton* NewButton(QDialog* form, QWidget* parent, const QString& name, const std::string& text, int left, int top,
                       int width, int height)
{
    auto* button = Named(form, parent, new QPushButton(ToQString(text), parent), name);
    button->setGeometry(left, top, width, height);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would then press
    // whichever one has the focus. Switched off, Enter is left to a button that is explicitly made
    // the default.
    button->setAutoDefault(false);
    return button;
}

QComboBox* NewCombo(QDialog* form, QWidget* page, const char* name, int top, int width, bool localized)
{
    auto* combo = Named(form, page, new QComboBox(page), QString::fromLatin1(name));
    combo->setGeometry(ComboLeft, top, width, 24);
    // Names of languages, palettes, styles, fonts and profiles are no texts to translate.
    if (!localized) ExcludeFromLocalization(combo);
    return combo;
}

// The pages carry the window's dark panel, also where the style draws its own light tab pane.
void ApplyPagesStyle(QTabWidget* pages)
{
    // The colours are set on the tab widget itself and then on each page, so the pages must
    // already have been added: a tab added after this call would miss the panel style.
    QPalette palette = pages->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, ToQColor(RetroPanelColor));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, ToQColor(RetroControlTextColor));
    pages->setPalette(palette);
    for (int i = 0; i < pages->count(); ++i) ApplyRetroPanelStyle(pages->widget(i));
}

// Changes only the Window colour, which Qt paints as the background of a widget with
// autoFillBackground on. The swatch therefore needs that flag, which BuildGeneralTab sets.
void FillSwatch(QFrame* panel, TColor color)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    panel->setPalette(palette);
}

// Returns the first entry that SameText accepts, or -1. Callers can pass -1 straight to
// setCurrentIndex, which then leaves the box with nothing chosen.
int IndexOfText(const QComboBox* combo, const std::string& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (SameText(combo->itemText(i).toStdString(), text)) return i;
    return -1;
}

bool Ask(const std::string& text)
{
    return AppMessageDlg(text, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
}

void Inform(const std::string& text) { AppMessageDlg(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}); }

void ShowError(const std::string& text) { AppMessageDlg(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); }

bool InputQuery(QWidget* owner, const std::string& title, const std::string& prompt, std::string& value)
{
    return AppInputQuery(owner, QStringLiteral("ShortcutProfileNameBox"), title, prompt, value);
}

// The general page's rows stay where they are placed; a page shorter than they reach scrolls down
// to them (never sideways), so that OK and Cancel below the pages stay in sight on a short screen.
QWidget* AddScrollingRows(QDialog* form, QWidget* tab)
{
    // The last colour row's button ends at 501, 386 across.
    constexpr QSize RowsSize(390, 512);
    auto* scroll = Own(form, new QScrollArea(tab));
    scroll->setObjectName(QStringLiteral("SettingsGeneralScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows widget follows the viewport's size but never goes below its minimum of 390 by 512.
    // Scrolling starts when the viewport is lower than 512; without the minimum the rows, which no
    // layout holds, would be cut off with no way to reach them.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below takes it over. It is also what the function
    // returns: the general page's controls are placed on this widget, not on the tab, or they
    // would not scroll.
    auto* rows = Own(form, new QWidget);
    rows->setObjectName(QStringLiteral("SettingsGeneralRows"));
    rows->setMinimumSize(RowsSize);
    ApplyRetroPanelStyle(rows);
    scroll->setWidget(rows);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    return rows;
}

// Fills the page from the values without changing them. Nothing is written back from here: after
// OK, ShowSettingsDialog finds the boxes and edits by name and reads their state, so renaming a
// control means changing both places.
void BuildGeneralTab(QDialog* form, QWidget* page, const TSettingsDialogServices& services,
                     const TEditorSettingsValues& values, TSettingsDialogController* controller)
{
    NewLabel(form, page, "SettingsLanguageLabel", AppText("settings.general.language", "Jezyk programu"), LabelLeft, 18);
    QComboBox* language = NewCombo(form, page, "SettingsLanguageCombo", 14, 244, false);
    for (const TSettingsLanguage& entry : services.Languages) language->addItem(ToQString(entry.DisplayName));
    // An empty list gives -1, an unknown language the first entry. The entries stand in the same
    // order as services.Languages, and ShowSettingsDialog depends on that when it turns the index
    // back into a language id.
    int languageIndex = language->count() > 0 ? 0 : -1;
    for (std::size_t i = 0; i < services.Languages.size(); ++i)
        if (SameText(services.Languages[i].Id, values.LanguageId)) languageIndex = static_cast<int>(i);
    language->setCurrentIndex(languageIndex);

    NewLabel(form, page, "SettingsPaletteLabel", AppText("settings.general.palette", "Paleta Atari"), LabelLeft, 52);
    QComboBox* palette = NewCombo(form, page, "SettingsPaletteCombo", 48, 152, false);
    for (const std::string& name : services.PaletteNames) palette->addItem(ToQString(name));
    // An index outside the list leaves the box empty instead of pointing at a wrong palette. The
    // empty state is kept as -1 when the values are read back.
    palette->setCurrentIndex(values.PaletteItemIndex >= 0 && values.PaletteItemIndex < palette->count()
                                 ? values.PaletteItemIndex
                                 : -1);
    QPushButton* loadPalette = NewButton(form, page, QStringLiteral("SettingsPaletteLoadButton"),
                                         AppText("settings.general.load_palette", "Wczytaj"), 306, 47, 80, 26);
    GuardedConnect(loadPalette, &QPushButton::clicked, controller, [controller] { controller->LoadPaletteButtonClick(); });

    NewLabel(form, page, "SettingsStyleLabel", AppText("settings.general.vcl_style", "Skorka VCL"), LabelLeft, 86);
    QComboBox* style = NewCombo(form, page, "SettingsStyleCombo", 82, 152, false);
    for (const std::string& name : AppStyleNames()) style->addItem(ToQString(name));
    // The stored style is tried first, then the active one. If neither is listed the box stays
    // empty, and OK then leaves the stored style name as it was, because ShowSettingsDialog skips
    // a box without a choice.
    int styleIndex = IndexOfText(style, values.AppStyleName);
    if (styleIndex < 0) styleIndex = IndexOfText(style, ActiveAppStyleName());
    style->setCurrentIndex(styleIndex);
    QPushButton* loadStyle = NewButton(form, page, QStringLiteral("SettingsStyleLoadButton"),
                                       AppText("settings.general.load_style", "Wczytaj"), 306, 81, 80, 26);
    GuardedConnect(loadStyle, &QPushButton::clicked, controller, [controller] { controller->LoadStyleButtonClick(); });

    NewLabel(form, page, "SettingsFontLabel", AppText("settings.general.font", "Czcionka programu"), LabelLeft, 120);
    // As wide as the boxes above and below it, whatever the longest family name: a long one is
    // shortened in the box and read whole in its list and tooltip.
    auto* font = Named(form, page, new TElidingComboBox(page), QStringLiteral("SettingsFontCombo"));
    font->setGeometry(ComboLeft, 116, 244, 24);
    ExcludeFromLocalization(font);
    // The caller's font list wins; the fonts of the screen are used only when it is empty. Sorting
    // comes before the items are added, since the box shows them in the order of insertion.
    std::vector<std::string> families =
        services.FontNames.empty() ? QtScreenFontNames() : PlainFontFamilyNames(services.FontNames);
    std::sort(families.begin(), families.end(),
              [](const std::string& a, const std::string& b) { return CompareAsciiText(a, b) < 0; });
    for (const std::string& family : families) font->addItem(ToQString(family));
    font->EntriesChanged();
    // Names supplied by the services were passed through PlainFontFamilyNames, so the stored name
    // is converted in the same manner before it is compared. Without a match the font in use is
    // chosen, and failing that nothing.
    int fontIndex = IndexOfText(font, PlainFontFamilyName(values.AppFontName));
    if (fontIndex < 0) fontIndex = IndexOfText(font, AppFontName());
    font->setCurrentIndex(fontIndex);

    NewLabel(form, page, "SettingsIconModeLabel", AppText("settings.general.icon_mode", "Tryb ikon"), LabelLeft, 154);
    QComboBox* iconMode = NewCombo(form, page, "SettingsIconModeCombo", 150, 244, true);
    iconMode->addItem(ToQString(AppText("settings.general.icon_mode.original", "Oryginalne")));
    iconMode->addItem(ToQString(AppText("settings.general.icon_mode.light", "Jasne")));
    iconMode->addItem(ToQString(AppText("settings.general.icon_mode.custom", "Wlasny kolor")));
    // The position in the list is the stored value: 0 original icons, 1 light, 2 own colour. The
    // three addItem calls must keep this order. A value outside 0 to 2 shows an empty box, which
    // OK does not write back.
    iconMode->setCurrentIndex(values.IconColorMode >= 0 && values.IconColorMode <= 2 ? values.IconColorMode : -1);

    auto* wheel = Named(form, page,
                        new QCheckBox(ToQString(AppText("settings.general.mouse_wheel_zoom", "Rolka myszy powieksza widok")),
                                      page),
                        QStringLiteral("SettingsMouseWheelZoomCheck"));
    wheel->setGeometry(ComboLeft, 184, 244, 20);
    wheel->setChecked(values.MouseWheelZoom);

    for (int i = 0; i < static_cast<int>(std::size(ColorRows)); ++i) {
        const TColorRow& row = ColorRows[i];
        // Rows are 36 apart. The eighth has i = 7, so y = 252: its button starts at 223 + 252 =
        // 475 and ends at 501, which is the reach that RowsSize in AddScrollingRows has to cover.
        const int y = 36 * i;
        const TColor color = values.*row.Field;
        auto* label = Named(form, page, new QLabel(ToQString(AppText(row.Key, row.Default)), page), RowName(row, "ColorLabel"));
        label->setGeometry(LabelLeft, 228 + y, LabelWidth, 18);
        auto* swatch = Named(form, page, new QFrame(page), RowName(row, "ColorPanel"));
        swatch->setGeometry(ComboLeft, 224 + y, 30, 24);
        swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        swatch->setAutoFillBackground(true);
        FillSwatch(swatch, color);
        auto* edit = Named(form, page, NewTextField(ToQString(ColorToSettingsText(color)), page), RowName(row, "ColorEdit"));
        edit->setGeometry(182, 225 + y, 112, 22);
        // The swatch shows what OK would take; a text that does not read (yet) leaves the last one.
        GuardedConnect(edit, &QLineEdit::textChanged, swatch, [swatch](const QString& AText) {
            TColor typed = 0;
            if (ParseColorText(AText.toStdString(), typed)) FillSwatch(swatch, typed);
        });
        QPushButton* button = NewButton(form, page, RowName(row, "ColorButton"),
                                        AppText("settings.general.choose_color", "Wybierz"), 306, 223 + y, 80, 26);
        SetComponentTag(button, i);
        GuardedConnect(button, &QPushButton::clicked, controller, [controller, button] { controller->ColorButtonClick(button); });
    }
}

// An action row spans the tree: its name, a drawn line, its keys right-aligned in a column of their
// own. Category rows are the tree's.
class TShortcutRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Action rows are spanned, so the view paints them through column 0 alone with the full width
    // in AOption.rect. The keys are therefore fetched from column 1 of the same row and drawn
    // here; the default painting would show the name only.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    try {
        if (!AIndex.parent().isValid()) return QStyledItemDelegate::paint(APainter, AOption, AIndex);
        constexpr int Margin = 7;
        constexpr int MinimumNameWidth = 80;
        const QPalette& palette = AOption.palette;
        const bool enabled = (AOption.state & QStyle::State_Enabled) != 0;
        const bool selected = (AOption.state & QStyle::State_Selected) != 0;
        // Picks the palette group by state, so that a disabled tree is greyed and a selection in a
        // window without the focus takes the inactive colours, as the style's own rows do.
        const QPalette::ColorGroup group =
            !enabled ? QPalette::Disabled
                     : ((AOption.state & QStyle::State_Active) != 0 ? QPalette::Active : QPalette::Inactive);
        const bool styled = IsRetroStyleActive();
        const QColor background = palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        const QColor text = palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // The dividing line takes the disabled text colour under the retro look and the Dark role
        // otherwise. All three colours are then only proposals: ShortcutRowColors decides what is
        // really painted.
        const QColor separator = styled ? palette.color(QPalette::Disabled, QPalette::Text) : palette.color(group, QPalette::Dark);
        const TShortcutRowColors colors =
            ShortcutRowColors(styled, FromQColor(background), FromQColor(text), FromQColor(separator));

        const QRect row = AOption.rect;
        const int right = row.left() + row.width();
        // A row from 20 to 380 gets its line at 380 - 126 = 254. If the row ends at 170, 44 would
        // leave no room for the name, so the line stops at 20 + 80 = 100 and the keys give way
        // instead.
        const int separatorX = std::max(right - ColumnRightWidth, row.left() + MinimumNameWidth);
        // The view paints its rows with one shared painter, so the font and pens set here must be
        // undone before the next row is drawn.
        APainter->save();
        APainter->fillRect(row, ToQColor(colors.Background));
        APainter->setFont(AOption.font);
        APainter->setPen(ToQColor(colors.Text));
        const QFontMetrics metrics(AOption.font);
        const QRect name(row.left() + Margin, row.top(), separatorX - Margin - (row.left() + Margin), row.height());
        APainter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           metrics.elidedText(AIndex.data().toString(), Qt::ElideRight, std::max(name.width(), 0)));
        // On a very narrow row this width goes below zero: a row from 20 to 100 puts the line at
        // 100 and leaves 100 - 7 - 107 = -14. The clamp to 0 below keeps a negative width away
        // from elidedText.
        const QRect keys(separatorX + Margin, row.top(), right - Margin - (separatorX + Margin), row.height());
        APainter->drawText(keys, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                           metrics.elidedText(AIndex.siblingAtColumn(1).data().toString(), Qt::ElideRight,
                                              std::max(keys.width(), 0)));
        APainter->setPen(ToQColor(colors.Separator));
        // Leaves two pixels free at each end. In a row 20 high the line covers offsets 2 to 17, so
        // the lines of neighbouring rows do not join into one.
        APainter->drawLine(separatorX, row.top() + 2, separatorX, row.top() + row.height() - 3);
        if ((AOption.state & QStyle::State_HasFocus) != 0) {
            QStyleOptionFocusRect focus;
            // Only the base part is assigned, which carries over the state, palette and direction
            // of the row. The background colour belongs to the focus option alone and has to be
            // set separately.
            focus.QStyleOption::operator=(AOption);
            focus.rect = row;
            focus.backgroundColor = ToQColor(colors.Background);
            const QWidget* widget = AOption.widget;
            QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, APainter, widget);
        }
        APainter->restore();
    } catch (const std::exception& error) {
        // Qt calls paint from its own event handling, which exceptions must not pass through. The
        // error is reported here, with the delegate's parent, the tree, as its source.
        ReportHandlerError(parent(), error);
    }
};

// Works in three steps: the controls are made with a geometry, the layout then takes over their
// sizes, and the finished set is handed to the controller. The lists stay empty here;
// RefreshProfiles fills them later.
void BuildShortcutsTab(QDialog* form, QWidget* page, TShortcutSettingsController* controller)
{
    NewLabel(form, page, "ShortcutProfileLabel", AppText("settings.shortcuts.profile", "Profil"), 12, 18, 62);
    auto* profiles = Named(form, page, new QComboBox(page), QStringLiteral("ShortcutProfileCombo"));
    profiles->setGeometry(80, 14, 314, 24);
    ExcludeFromLocalization(profiles);
    QPushButton* newProfile = NewButton(form, page, QStringLiteral("ShortcutProfileNewButton"),
                                        AppText("settings.shortcuts.profile.new", "Nowy..."), 12, 48, 88, 28);
    QPushButton* duplicate = NewButton(form, page, QStringLiteral("ShortcutProfileDuplicateButton"),
                                       AppText("settings.shortcuts.profile.duplicate", "Duplikuj..."), 106, 48, 100, 28);
    QPushButton* rename = NewButton(form, page, QStringLiteral("ShortcutProfileRenameButton"),
                                    AppText("settings.shortcuts.profile.rename", "Zmien..."), 212, 48, 88, 28);
    QPushButton* remove = NewButton(form, page, QStringLiteral("ShortcutProfileDeleteButton"),
                                    AppText("settings.shortcuts.profile.delete", "Usun"), 306, 48, 88, 28);
    NewLabel(form, page, "ShortcutFilterLabel", AppText("settings.shortcuts.filter", "Filtr"), 12, 91, 62);
    auto* filter = Named(form, page, NewTextField(page), QStringLiteral("ShortcutFilterEdit"));
    filter->setGeometry(80, 86, 314, 24);
    filter->setPlaceholderText(ToQString(AppText("settings.shortcuts.filter_hint", "Funkcja, kategoria lub skrot")));

    auto* tree = Named(form, page, new TOutlineTreeWidget(page), QStringLiteral("ShortcutTree"));
    tree->setGeometry(12, 118, 382, 310);
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    // With the last section stretching, the header would ignore the fixed mode of the second
    // column and hand it the spare width. Switched off, the keys keep their 126 pixels and the
    // name column takes the rest.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    tree->header()->resizeSection(1, ColumnRightWidth);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setRootIsDecorated(true);
    // Lets the tree measure one row and take the others to be as high, which keeps the repeated
    // rebuilding cheap. It holds only as long as no row needs a height of its own.
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    // setItemDelegate does not take ownership; the delegate is deleted because the tree is its
    // parent.
    tree->setItemDelegate(new TShortcutRowDelegate(tree));
    // The rows are the program's own texts, localised where they are made.
    ExcludeFromLocalization(tree);

    QPushButton* set = NewButton(form, page, QStringLiteral("ShortcutSetButton"),
                                 AppText("settings.shortcuts.set", "Ustaw skrot..."), 12, 440, 186, 30);
    QPushButton* clear = NewButton(form, page, QStringLiteral("ShortcutClearButton"),
                                   AppText("settings.shortcuts.clear", "Usun skrot"), 208, 440, 186, 30);
    QPushButton* restore = NewButton(form, page, QStringLiteral("ShortcutRestoreButton"),
                                     AppText("settings.shortcuts.restore", "Przywroc funkcje"), 12, 480, 186, 30);
    QPushButton* restoreProfile =
        NewButton(form, page, QStringLiteral("ShortcutRestoreProfileButton"),
                  AppText("settings.shortcuts.profile.restore", "Przywroc profil"), 208, 480, 186, 30);

    // Laid out at those places; a shorter page takes its room from the list, whose buttons stay below it.
    auto* column = new QVBoxLayout(page);
    // The margins and spacings reproduce the geometry given above. Downwards: 14 + 24 + 10 = 48
    // for the profile buttons, 48 + 28 + 10 = 86 for the filter, 86 + 24 + 8 = 118 for the tree.
    // When a control's height changes, these numbers have to follow.
    column->setContentsMargins(12, 14, 12, 8);
    column->setSpacing(0);
    // Freezes every widget at the size its geometry gave it and lines them up from the left, with
    // a stretch taking what is left over. The layout thus decides only the position, and the
    // widths set above remain the real ones.
    const auto row = [column](std::initializer_list<QWidget*> AWidgets, int ASpacing) {
        auto* line = new QHBoxLayout;
        line->setSpacing(ASpacing);
        for (QWidget* widget : AWidgets) {
            widget->setFixedSize(widget->size());
            line->addWidget(widget);
        }
        line->addStretch(1);
        column->addLayout(line);
    };
    // NewLabel's results were not kept above, so the two labels are fetched by name.
    QWidget* profileLabel = page->findChild<QWidget*>(QStringLiteral("ShortcutProfileLabel"));
    QWidget* filterLabel = page->findChild<QWidget*>(QStringLiteral("ShortcutFilterLabel"));
    // Must come before the row call, which fixes each widget at its present size. The labels were
    // made 18 high; at 24 they match the boxes beside them, and their text, centred by default,
    // lines up.
    profileLabel->setFixedHeight(24);
    filterLabel->setFixedHeight(24);
    row({profileLabel, profiles}, 6);
    column->addSpacing(10);
    row({newProfile, duplicate, rename, remove}, 6);
    column->addSpacing(10);
    row({filterLabel, filter}, 6);
    column->addSpacing(8);
    // The tree can shrink to 80 pixels but not below its width. As the only item with a stretch
    // factor it absorbs the height the page gains or loses, while the buttons keep theirs.
    tree->setMinimumSize(tree->width(), 80);
    column->addWidget(tree, 1);
    column->addSpacing(12);
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(10);
    buttons->setVerticalSpacing(10);
    for (QPushButton* button : {set, clear, restore, restoreProfile}) button->setFixedSize(button->size());
    buttons->addWidget(set, 0, 0);
    buttons->addWidget(clear, 0, 1);
    buttons->addWidget(restore, 1, 0);
    buttons->addWidget(restoreProfile, 1, 1);
    // An empty third column takes the spare width, so the two columns of buttons stay at the left,
    // 10 pixels apart.
    buttons->setColumnStretch(2, 1);
    column->addLayout(buttons);
    controller->Attach(profiles, filter, tree, set, clear, restore, restoreProfile, rename, duplicate, remove,
                       newProfile);
}

} // namespace
} // namespace orvik::settings_window_cpp

namespace orvik {

using namespace settings_window_cpp;

// The form is the parent as well as the stored reference, so the controller cannot outlive what it
// refers to. It keeps its own services object, independent of the caller's.
TSettingsDialogController::TSettingsDialogController(QDialog& AForm, TSettingsDialogServices AServices)
    : QObject(&AForm), FForm(AForm), FServices(std::move(AServices))
{
}

// Does nothing without a chooser or when the chooser returns false. Otherwise the file is only
// remembered and not loaded here: the box is emptied, so OK hands back the index -1 together with
// this file name, and the tooltip shows which file was picked.
void TSettingsDialogController::LoadPaletteButtonClick()
{
    std::string fileName;
    if (!FServices.ChoosePaletteFile || !FServices.ChoosePaletteFile(fileName)) return;
    PaletteFileName = fileName;
    if (auto* combo = FForm.findChild<QComboBox*>(QStringLiteral("SettingsPaletteCombo"))) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        combo->setToolTip(ToQString(fileName));
    }
}

// Leaves the style box and the values untouched. Any file that gets chosen is answered with the
// error message, since the styles on offer are the built-in ones.
void TSettingsDialogController::LoadStyleButtonClick()
{
    std::string fileName;
    if (!FServices.ChooseStyleFile || !FServices.ChooseStyleFile(fileName)) return;
    ShowError(AppMessageTextFmt("Nieprawidlowy plik skorki VCL: %s", {fileName}));
}

void TSettingsDialogController::ColorButtonClick(QPushButton* AButton)
{
    if (AButton == nullptr) return;
    // Goes from button to edit by name: "SettingsIconColorButton" loses its last six letters and
    // "Edit" is added, which gives "SettingsIconColorEdit". A button named outside this pattern
    // finds no edit and the click is ignored.
    QString base = AButton->objectName();
    if (base.endsWith(QStringLiteral("Button"))) base.chop(6);
    auto* edit = FForm.findChild<QLineEdit*>(base + QStringLiteral("Edit"));
    if (edit == nullptr) return;
    TColor color = 0xFFFFFF;
    // White is set again after a failed read, so the dialog starts from white whatever the parser
    // left in the variable.
    if (!ParseColorText(edit->text().toStdString(), color)) color = 0xFFFFFF;
    QColorDialog dialog(ToQColor(color), &FForm);
    if (ExecModal(dialog) != mrOk) return;
    const TColor value = FromQColor(dialog.currentColor());
    // The swatch follows the edit.
    edit->setText(ToQString(ColorToSettingsText(value)));
}

void TSettingsDialogController::EditTextsClick() { ShowAllAppTexts(&FForm, FServices.TextFiles); }

// All editing goes to a clone, so Cancel needs no undo: the copy is dropped with the form. Without
// live profiles a newly made manager takes its place, and FWorkingProfiles is never null.
TShortcutSettingsController::TShortcutSettingsController(QDialog& AForm, const TShortcutProfileManager* ALiveProfiles)
    : QObject(&AForm), FForm(AForm),
      FWorkingProfiles(ALiveProfiles != nullptr ? ALiveProfiles->Clone() : std::make_unique<TShortcutProfileManager>())
{
}

TShortcutSettingsController::~TShortcutSettingsController() = default;

// Only stores the widgets and connects them; it fills nothing. Call it once, since a second call
// would add a second set of connections and run each handler twice per click.
void TShortcutSettingsController::Attach(QComboBox* AProfileCombo, QLineEdit* AFilterEdit, QTreeWidget* AActionTree,
                                         QPushButton* ASetButton, QPushButton* AClearButton,
                                         QPushButton* ARestoreButton, QPushButton* ARestoreProfileButton,
                                         QPushButton* ARenameProfileButton, QPushButton* ADuplicateProfileButton,
                                         QPushButton* ADeleteProfileButton, QPushButton* ANewProfileButton)
{
    FProfileCombo = AProfileCombo;
    FFilterEdit = AFilterEdit;
    FActionTree = AActionTree;
    FSetButton = ASetButton;
    FClearButton = AClearButton;
    FRestoreButton = ARestoreButton;
    FRestoreProfileButton = ARestoreProfileButton;
    FRenameProfileButton = ARenameProfileButton;
    FDuplicateProfileButton = ADuplicateProfileButton;
    FDeleteProfileButton = ADeleteProfileButton;
    GuardedConnect(AProfileCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) { ProfileComboChange(AIndex); });
    GuardedConnect(AFilterEdit, &QLineEdit::textChanged, this, [this] { RefreshActions(); });
    GuardedConnect(AActionTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    GuardedConnect(ANewProfileButton, &QPushButton::clicked, this, [this] { NewProfileClick(); });
    GuardedConnect(ADuplicateProfileButton, &QPushButton::clicked, this, [this] { DuplicateProfileClick(); });
    GuardedConnect(ARenameProfileButton, &QPushButton::clicked, this, [this] { RenameProfileClick(); });
    GuardedConnect(ADeleteProfileButton, &QPushButton::clicked, this, [this] { DeleteProfileClick(); });
    GuardedConnect(ARestoreProfileButton, &QPushButton::clicked, this, [this] { RestoreProfileClick(); });
    GuardedConnect(ASetButton, &QPushButton::clicked, this, [this] { SetShortcutClick(); });
    GuardedConnect(AClearButton, &QPushButton::clicked, this, [this] { ClearShortcutClick(); });
    GuardedConnect(ARestoreButton, &QPushButton::clicked, this, [this] { RestoreShortcutClick(); });
}

void TShortcutSettingsController::RefreshProfiles()
{
    if (!FProfileCombo) return;
    // Clearing the box and adding the first entry both change its current index. Without this flag
    // ProfileComboChange would take those changes for a choice by the user and make the first
    // profile active while the loop is still looking for the real one.
    FRefreshing = true;
    FProfileCombo->clear();
    int active = -1;
    for (int i = 0; i < FWorkingProfiles->ProfileCount(); ++i) {
        const TShortcutProfile* profile = FWorkingProfiles->ProfileAt(i);
        // The built-in default profile is the only one shown by a translated name, recognised by
        // its id and by being read-only. Profiles the user can edit appear exactly as they were
        // named.
        const std::string name =
            SameText(profile->Id(), "default") && profile->ReadOnly()
                ? AppText("settings.shortcuts.profile.default", profile->Name())
                : profile->Name();
        // The id travels with the entry, because the shown name may be a translation.
        // ProfileComboChange picks the profile by this id.
        FProfileCombo->addItem(ToQString(name), ToQString(profile->Id()));
        if (SameText(profile->Id(), FWorkingProfiles->ActiveProfileId())) active = i;
    }
    FProfileCombo->setCurrentIndex(active);
    FRefreshing = false;
    // Has to be called by hand: the index change above was ignored because of the flag, so nothing
    // else would bring the tree up to date.
    RefreshActions();
}

void TShortcutSettingsController::ProfileComboChange(int AIndex)
{
    // An index below zero means the box has no choice, for which there is no profile to activate.
    if (FRefreshing || AIndex < 0) return;
    FWorkingProfiles->SetActiveProfile(FProfileCombo->itemData(AIndex).toString().toStdString());
    RefreshActions();
}

// Rebuilds the whole tree from the active profile and the filter text, then puts back the
// selection and the scroll position as far as their rows still exist. It runs on every letter
// typed in the filter and after each change to a binding or profile.
void TShortcutSettingsController::RefreshActions()
{
    if (!FActionTree) return;
    QTreeWidget* tree = FActionTree;
    // The selected action and the topmost row are noted as values before the tree is cleared,
    // because clear deletes the items and pointers to them would dangle.
    TShortcutAction selected{};
    const bool hadSelection = SelectedAction(selected);
    int topAction = 0;
    QString topCategory;
    if (const QTreeWidgetItem* top = tree->itemAt(0, 0)) {
        // Action rows carry a number from 1 up; a category row carries none and reads as 0. A
        // category is therefore remembered by its text and an action by its number.
        topAction = top->data(0, Qt::UserRole).toInt();
        if (topAction == 0) topCategory = top->text(0);
    }

    // Clearing and reselecting would otherwise call UpdateButtons again and again on a half-built
    // tree. Since the signal is held back, UpdateButtons has to be called at the end.
    const QSignalBlocker blocker(tree);
    tree->clear();
    QTreeWidgetItem* reselect = nullptr;
    QTreeWidgetItem* scrollTo = nullptr;
    for (const TShortcutCategoryRows& category :
         BuildShortcutActionTree(FWorkingProfiles->ActiveProfile(), FFilterEdit ? FFilterEdit->text().toStdString() : "")) {
        auto* node = new QTreeWidgetItem(tree, {ToQString(category.Text)});
        // The category name may use both columns; unspanned it would be cut off where the keys'
        // column begins.
        node->setFirstColumnSpanned(true);
        if (!topCategory.isEmpty() && node->text(0) == topCategory) scrollTo = node;
        for (const TShortcutActionRow& row : category.Actions) {
            auto* item = new QTreeWidgetItem(node, {ToQString(row.Name), ToQString(row.Bindings)});
            // Stored one higher than the action's value, so that 0 stays free for rows without an
            // action: the action with value 0 is stored as 1. SelectedAction takes the 1 off
            // again.
            const int data = static_cast<int>(row.Action) + 1;
            item->setData(0, Qt::UserRole, data);
            // The keys stay in their column, right-aligned, for the delegate, which draws them there.
            item->setFirstColumnSpanned(true);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(0, ToQString(row.Name + "\n" + row.Bindings));
            if (hadSelection && data == static_cast<int>(selected) + 1) reselect = item;
            if (data == topAction) scrollTo = item;
        }
    }
    // New rows start out collapsed. They are opened before the scrolling, so that the position is
    // worked out with all of them in place.
    tree->expandAll();
    if (reselect != nullptr) tree->setCurrentItem(reselect);
    // When the former top row has been filtered away, the view goes to the first category. With no
    // rows at all this stays null and nothing is scrolled.
    if (scrollTo == nullptr) scrollTo = tree->topLevelItem(0);
    // Comes after setCurrentItem, which may itself scroll the view to the selected row; in the
    // other order the old position would be lost.
    if (scrollTo != nullptr) tree->scrollToItem(scrollTo, QAbstractItemView::PositionAtTop);
    UpdateButtons();
}

// True only when the current row is an action; AAction is left alone otherwise. No tree, no
// current row and a category row all end up as 0, and the range check keeps the cast from making a
// value outside the enumeration.
bool TShortcutSettingsController::SelectedAction(TShortcutAction& AAction) const
{
    const QTreeWidgetItem* item = FActionTree ? FActionTree->currentItem() : nullptr;
    const int data = item != nullptr ? item->data(0, Qt::UserRole).toInt() : 0;
    if (data < 1 || data > ShortcutActionCount) return false;
    AAction = static_cast<TShortcutAction>(data - 1);
    return true;
}

// The gate before every handler that alters an existing profile. The handlers ask it themselves
// and do not rely on the disabled buttons alone.
bool TShortcutSettingsController::ActiveEditable() const
{
    const TShortcutProfile* profile = FWorkingProfiles->ActiveProfile();
    return profile != nullptr && !profile->ReadOnly();
}

// Setting, clearing and restoring a shortcut need an editable profile and a selected action;
// restoring, renaming and deleting a profile need only the first. Duplicating also works on a
// read-only profile, since it leaves the original as it is.
void TShortcutSettingsController::UpdateButtons()
{
    TShortcutAction action{};
    const bool editable = ActiveEditable();
    const bool row = editable && SelectedAction(action);
    for (QPushButton* button : {FSetButton.data(), FClearButton.data(), FRestoreButton.data()})
        if (button != nullptr) button->setEnabled(row);
    for (QPushButton* button : {FRestoreProfileButton.data(), FRenameProfileButton.data(), FDeleteProfileButton.data()})
        if (button != nullptr) button->setEnabled(editable);
    if (FDuplicateProfileButton) FDuplicateProfileButton->setEnabled(FWorkingProfiles->ActiveProfile() != nullptr);
}

// AName goes in as the suggestion and comes out trimmed when the result is true. Cancel and an
// empty name both end silently, a taken name with a message. AExcept is the profile being renamed,
// whose own name does not count as taken; the other callers pass null.
bool TShortcutSettingsController::AskProfileName(const std::string& ATitleKey, const std::string& ATitleDefault,
                                                 std::string& AName, const TShortcutProfile* AExcept)
{
    if (!InputQuery(&FForm, AppText(ATitleKey, ATitleDefault),
                    AppText("settings.shortcuts.profile.name", "Nazwa profilu:"), AName))
        return false;
    const std::string trimmed(TrimBlanks(AName));
    if (trimmed.empty()) return false;
    if (ShortcutProfileNameTaken(*FWorkingProfiles, trimmed, AExcept)) {
        Inform(AppTextFmt("settings.shortcuts.profile.name_exists", "Profil o nazwie \"%s\" juz istnieje.", {trimmed}));
        return false;
    }
    AName = trimmed;
    return true;
}

void TShortcutSettingsController::NewProfileClick()
{
    std::string name = AppText("settings.shortcuts.profile.new_default", "Moj profil");
    if (!AskProfileName("settings.shortcuts.profile.new_title", "Nowy profil skrotow", name, nullptr)) return;
    // The active profile is handed over as the source for the new one. The box and the tree are
    // then rebuilt from the working profiles, so they show whichever profile is active there
    // afterwards.
    FWorkingProfiles->CreateProfile(name, FWorkingProfiles->ActiveProfile());
    RefreshProfiles();
}

void TShortcutSettingsController::DuplicateProfileClick()
{
    const TShortcutProfile* active = FWorkingProfiles->ActiveProfile();
    if (active == nullptr) return;
    std::string name = AppTextFmt("settings.shortcuts.profile.copy_name", "%s - kopia", {active->Name()});
    if (!AskProfileName("settings.shortcuts.profile.duplicate_title", "Duplikuj profil skrotow", name, nullptr)) return;
    FWorkingProfiles->CreateProfile(name, active);
    RefreshProfiles();
}

void TShortcutSettingsController::RenameProfileClick()
{
    if (!ActiveEditable()) return;
    TShortcutProfile* active = FWorkingProfiles->ActiveProfile();
    std::string name = active->Name();
    // Passing the profile itself as the exception lets the user confirm the old name unchanged, or
    // change only its letter case, without being told that it exists.
    if (!AskProfileName("settings.shortcuts.profile.rename_title", "Zmien nazwe profilu", name, active)) return;
    active->SetName(name);
    RefreshProfiles();
}

void TShortcutSettingsController::DeleteProfileClick()
{
    if (!ActiveEditable()) return;
    // The confirmation shows the profile's name, so the pointer is used before the deletion and
    // not after it. Refreshing then drops the entry from the box and shows what is active now.
    const TShortcutProfile* active = FWorkingProfiles->ActiveProfile();
    if (!Ask(AppTextFmt("settings.shortcuts.profile.delete_confirm", "Usunac profil \"%s\"?", {active->Name()}))) return;
    FWorkingProfiles->DeleteProfile(active->Id());
    RefreshProfiles();
}

void TShortcutSettingsController::RestoreProfileClick()
{
    if (!ActiveEditable()) return;
    TShortcutProfile* active = FWorkingProfiles->ActiveProfile();
    if (!Ask(AppTextFmt("settings.shortcuts.profile.restore_confirm",
                        "Przywrocic wszystkie domyslne skroty profilu \"%s\"?", {active->Name()})))
        return;
    // The set of profiles and their names stay the same, so only the tree needs refreshing. The
    // other handlers that touch just bindings do likewise.
    active->RestoreDefaults();
    RefreshActions();
}

// Passes through four gates before anything changes: an editable profile with a selected action, a
// captured key, the rules for that action, and the user's consent if another function holds the
// key. Leaving at any of them keeps the profile as it was.
void TShortcutSettingsController::SetShortcutClick()
{
    TShortcutAction action{};
    if (!ActiveEditable() || !SelectedAction(action)) return;
    TShortcutBinding binding;
    bool alternative = false;
    if (!CaptureShortcut(&FForm, binding, alternative) || binding.IsEmpty()) return;
    // Checked after the capture window has closed, so a refused key ends the attempt with a
    // message and the user has to start again.
    switch (CheckCapturedShortcut(action, binding)) {
    case TShortcutCaptureRefusal::scrHoldNeedsModifier:
        Inform(AppText("settings.shortcuts.hold_modifier_only", "Ta funkcja chwilowa wymaga klawisza Ctrl, Shift lub Alt."));
        return;
    case TShortcutCaptureRefusal::scrReserved:
        Inform(AppTextFmt("settings.shortcuts.system_reserved",
                          "Kombinacja %s jest zarezerwowana przez system operacyjny.",
                          {ShortcutBindingToText(binding)}));
        return;
    case TShortcutCaptureRefusal::scrNone:
        break;
    }
    const std::string bindingText = ShortcutBindingToText(binding);
    // The callback is asked about a function that already holds the binding, and its answer
    // decides whether the binding may move. It names that function in the program's language. The
    // tree is refreshed only when AssignShortcut reports that it made the change.
    const bool assigned =
        AssignShortcut(*FWorkingProfiles->ActiveProfile(), action, binding, alternative, [&bindingText](TShortcutAction other) {
            const TShortcutActionInfo& info = GetShortcutActionInfo(other);
            return AppMessageDlgFmt("settings.shortcuts.conflict",
                                    "Skrot %s jest przypisany do funkcji \"%s\". Przeniesc go?",
                                    {bindingText, AppText(info.TextKey, info.DefaultName)},
                                    TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
        });
    if (assigned) RefreshActions();
}

void TShortcutSettingsController::ClearShortcutClick()
{
    TShortcutAction action{};
    if (!ActiveEditable() || !SelectedAction(action)) return;
    FWorkingProfiles->ActiveProfile()->ClearBindings(action);
    RefreshActions();
}

void TShortcutSettingsController::RestoreShortcutClick()
{
    TShortcutAction action{};
    if (!ActiveEditable() || !SelectedAction(action)) return;
    FWorkingProfiles->ActiveProfile()->RestoreAction(action);
    RefreshActions();
}

// Builds the complete window without showing it, and the caller owns the result. The values are
// only read here; OK and Cancel merely set the modal result, and taking over the input is left to
// ShowSettingsDialog.
std::unique_ptr<QDialog> CreateSettingsWindow(QWidget* AOwner, const TSettingsDialogServices& AServices,
                                              const TShortcutProfileManager* ALiveProfiles, bool ADeveloperMode,
                                              const TEditorSettingsValues& AValues)
{
    // The raw pointer f is what the handlers capture. It stays valid when the unique_ptr is moved
    // out to the caller, because the dialog itself does not move.
    auto form = std::make_unique<QDialog>(AOwner, Qt::Tool);
    QDialog* f = form.get();
    f->setObjectName(QStringLiteral("SettingsWindow"));
    f->setWindowTitle(ToQString(AppText("settings.window.title", "Ustawienia")));
    f->setFixedSize(430, 620);
    ApplyRetroPanelStyle(f);
    auto* general = new TSettingsDialogController(*f, AServices);
    general->setObjectName(QStringLiteral("SettingsDialogController"));
    auto* shortcuts = new TShortcutSettingsController(*f, ALiveProfiles);
    shortcuts->setObjectName(QStringLiteral("ShortcutSettingsController"));

    auto* pages = Own(f, new QTabWidget(f));
    pages->setObjectName(QStringLiteral("SettingsPageControl"));
    pages->setGeometry(8, 8, 414, 556);
    auto* generalTab = Own(f, new QWidget());
    generalTab->setObjectName(QStringLiteral("SettingsGeneralTab"));
    auto* shortcutsTab = Own(f, new QWidget());
    shortcutsTab->setObjectName(QStringLiteral("SettingsShortcutsTab"));
    pages->addTab(generalTab, ToQString(AppText("settings.tab.general", "Ogolne")));
    pages->addTab(shortcutsTab, ToQString(AppText("settings.tab.shortcuts", "Skroty klawiszowe")));
    // The tabs must be in place by now, as the style is applied page by page. The rows are built
    // afterwards, each control getting its own colours as it is made.
    ApplyPagesStyle(pages);
    BuildGeneralTab(f, AddScrollingRows(f, generalTab), AServices, AValues, general);
    BuildShortcutsTab(f, shortcutsTab, shortcuts);

    auto* ok = NewButton(f, f, QStringLiteral("SettingsOkButton"), AppText("common.ok", "OK"), 258, 578, 76, 28);
    ok->setDefault(true);
    GuardedConnect(ok, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrOk); });
    auto* cancel = NewButton(f, f, QStringLiteral("SettingsCancelButton"), AppText("common.cancel", "Anuluj"), 344, 578, 76, 28);
    GuardedConnect(cancel, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrCancel); });
    QPushButton* texts = nullptr;
    if (ADeveloperMode) {
        texts = NewButton(f, f, QStringLiteral("SettingsEditTextsButton"),
                          AppText("settings.general.edit_texts", "Edytor tekstow..."), 12, 578, 148, 28);
        GuardedConnect(texts, &QPushButton::clicked, general, [general] { general->EditTextsClick(); });
    }

    // Laid out at those places: a window made shorter for its screen takes the room from the pages,
    // and the buttons stay below them. The retro title strip widens the top margin, which the
    // layout keeps clear.
    auto* column = new QVBoxLayout(f);
    // Adds up to the placed geometry: 8 + 556 for the pages, 14 of space, 28 for the buttons and
    // 14 below make 620, the height of the window. Sideways, 8 + 4 puts the texts button at 12,
    // and 430 - 8 - 2 = 420 is the right edge of Cancel.
    column->setContentsMargins(8, 8, 8, 14);
    column->setSpacing(0);
    column->addWidget(pages, 1);
    column->addSpacing(14);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 2, 0);
    bottom->setSpacing(0);
    // The texts button exists only in developer mode, so the list may hold a null pointer.
    for (QPushButton* button : {texts, ok, cancel})
        if (button != nullptr) button->setFixedSize(button->size());
    if (texts != nullptr) {
        bottom->addSpacing(4);
        bottom->addWidget(texts);
    }
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addSpacing(10);
    bottom->addWidget(cancel);
    column->addLayout(bottom);

    // Can only run after BuildShortcutsTab has attached the widgets: without its profile box
    // RefreshProfiles returns at once and the page would stay empty.
    shortcuts->RefreshProfiles();
    ApplyAppFontToForm(f);
    LocalizeForm(f, true);
    // The filter starts empty, whatever the localisation put there.
    f->findChild<QLineEdit*>(QStringLiteral("ShortcutFilterEdit"))->clear();
    return form;
}

// Returns true when the values were taken over. On Cancel it returns false with AValues and the
// live profiles untouched, even after earlier rounds that ended in a colour error.
bool ShowSettingsDialog(QWidget* AOwner, const TSettingsDialogServices& AServices,
                        TShortcutProfileManager* ALiveProfiles, bool ADeveloperMode, TEditorSettingsValues& AValues)
{
    const std::unique_ptr<QDialog> form = CreateSettingsWindow(AOwner, AServices, ALiveProfiles, ADeveloperMode, AValues);
    auto* general = form->findChild<TSettingsDialogController*>();
    auto* shortcuts = form->findChild<TShortcutSettingsController*>();
    // The colours are collected here first and copied to AValues only once all of them could be
    // read, so a bad text in the last row does not leave the first ones changed.
    std::vector<TColor> colors(std::size(ColorRows));
    // Shows the same window again after an invalid colour, so everything the user entered is still
    // there to be corrected.
    for (;;) {
        // A window shown again starts without the result of its last run.
        form->setResult(mrNone);
        if (ShowModalLocalized(form.get()) != mrOk) return false;
        bool colorsRead = true;
        // Stops at the first text that does not read, which gives one message per attempt even if
        // several are wrong.
        for (std::size_t i = 0; i < std::size(ColorRows) && colorsRead; ++i) {
            const auto* edit = form->findChild<QLineEdit*>(RowName(ColorRows[i], "ColorEdit"));
            if (!ParseColorText(edit->text().toStdString(), colors[i])) {
                ShowError(AppText("settings.color.invalid", "Nieprawidlowa wartosc koloru: ") + edit->text().toStdString());
                colorsRead = false;
            }
        }
        if (colorsRead) break;
    }

    // Without live profiles there is nothing to store or to hand back, and the edits made on the
    // shortcuts page end with the window.
    if (ALiveProfiles != nullptr) {
        // Profiles that cannot be stored are kept for the run like the other settings, and told as
        // the settings file's troubles are: once, with the file and the reason. The window cannot
        // mend a folder that refuses, so showing it again would only lose the change.
        std::string error;
        std::filesystem::path failedFile;
        if (!shortcuts->WorkingProfiles().Save(error, failedFile)) ReportSettingsTrouble({failedFile, error});
    }

    // Runs whether or not saving worked, so the new shortcuts apply at once in either case. It
    // copies from the working profiles, which belong to the form, so the form must still exist
    // here.
    if (ALiveProfiles != nullptr) ALiveProfiles->Assign(&shortcuts->WorkingProfiles());
    const auto combo = [&form](const char* name) { return form->findChild<QComboBox*>(QString::fromLatin1(name)); };
    // An index is taken only if it lies within the list the box was filled from; with nothing
    // chosen the language stays as it was.
    if (const int language = combo("SettingsLanguageCombo")->currentIndex();
        language >= 0 && language < static_cast<int>(AServices.Languages.size()))
        AValues.LanguageId = AServices.Languages[static_cast<std::size_t>(language)].Id;
    // May be -1, when the stored index did not fit the list or a palette file was loaded. The file
    // name goes along in either case.
    AValues.PaletteItemIndex = combo("SettingsPaletteCombo")->currentIndex();
    AValues.PaletteFileName = general->PaletteFileName;
    if (const QComboBox* style = combo("SettingsStyleCombo"); style->currentIndex() >= 0) {
        AValues.AppStyleName = style->currentText().toStdString();
        // Styles are built in: no file stands behind one.
        AValues.AppStyleFileName.clear();
    }
    // The vector and the table share their order, so the value at index i belongs to the field
    // named in row i.
    for (std::size_t i = 0; i < std::size(ColorRows); ++i) AValues.*ColorRows[i].Field = colors[i];
    if (const QComboBox* font = combo("SettingsFontCombo"); font->currentIndex() >= 0)
        AValues.AppFontName = font->currentText().toStdString();
    if (const int mode = combo("SettingsIconModeCombo")->currentIndex(); mode >= 0) AValues.IconColorMode = mode;
    AValues.MouseWheelZoom = form->findChild<QCheckBox*>(QStringLiteral("SettingsMouseWheelZoomCheck"))->isChecked();
    return true;
}

// Each key press replaces the one before, so the last key shown is the one that counts. Captured
// follows the binding and falls back to false if a later key gives an empty one.
TShortcutCaptureController::TShortcutCaptureController(QDialog& AForm, QLineEdit* ADisplayEdit)
    : QObject(&AForm), FDisplayEdit(ADisplayEdit)
{
    // The window sees every key before its controls, Esc and Enter included.
    TKeyPreview::Of(AForm).OnKeyDown = [this](const TKeyInput& AKey) {
        // A key without a code is reported as not taken; every other key is reported as taken, so
        // that it ends up as the binding instead of operating a control.
        if (AKey.Key == 0) return false;
        Binding = ShortcutBindingFromKey(AKey.Key, AKey.Shift);
        Captured = !Binding.IsEmpty();
        if (FDisplayEdit) FDisplayEdit->setText(ToQString(ShortcutBindingToText(Binding)));
        return true;
    };
}

// Builds the window without showing it; the controller is its child and holds the result.
// CaptureShortcut finds both the controller and the check box again, the latter by its name.
std::unique_ptr<QDialog> CreateShortcutCaptureWindow(QWidget* AOwner)
{
    auto form = std::make_unique<QDialog>(AOwner, Qt::Tool);
    QDialog* f = form.get();
    f->setObjectName(QStringLiteral("ShortcutCaptureWindow"));
    f->setWindowTitle(ToQString(AppText("settings.shortcuts.capture.title", "Ustaw skrot klawiszowy")));
    // Wider than the prompt needs in Consolas: the fallback font is wider.
    f->setFixedSize(400, 154);
    ApplyRetroPanelStyle(f);
    // Its keys are what it captures: the close shortcut must not end it.
    OptOutShortcutClose(f);
    auto* prompt = Named(f, f, new QLabel(ToQString(AppText("settings.shortcuts.capture.prompt",
                                                            "Nacisnij wybrany klawisz lub kombinacje klawiszy.")),
                                          f),
                         QStringLiteral("ShortcutCapturePrompt"));
    prompt->setGeometry(12, 14, 376, 18);
    auto* edit = Named(f, f, NewTextField(f), QStringLiteral("ShortcutCaptureEdit"));
    edit->setGeometry(12, 40, 376, 24);
    edit->setReadOnly(true);
    // The field only displays the binding. Being read-only and unable to take the focus, it cannot
    // be typed in or show a cursor that suggests so.
    edit->setFocusPolicy(Qt::NoFocus);
    auto* alternative = Named(f, f,
                              new QCheckBox(ToQString(AppText("settings.shortcuts.capture.alternative",
                                                              "Dodaj jako alternatywny skrot")),
                                            f),
                              QStringLiteral("ShortcutCaptureAlternativeCheck"));
    alternative->setGeometry(12, 76, 376, 20);
    // Unlike in the settings window, no button is made the default: Enter is a key that can be
    // bound here and must not confirm the window.
    auto* ok = NewButton(f, f, QStringLiteral("ShortcutCaptureOkButton"), AppText("common.ok", "OK"), 226, 112, 76, 28);
    GuardedConnect(ok, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrOk); });
    auto* cancel = NewButton(f, f, QStringLiteral("ShortcutCaptureCancelButton"), AppText("common.cancel", "Anuluj"), 312,
                             112, 76, 28);
    GuardedConnect(cancel, &QPushButton::clicked, f, [f] { SetFormModalResult(*f, mrCancel); });
    auto* controller = new TShortcutCaptureController(*f, edit);
    controller->setObjectName(QStringLiteral("ShortcutCaptureController"));
    ApplyAppFontToForm(f);
    return form;
}

// Writes to ABinding and AAlternative only when it returns true. OK without a captured key counts
// as Cancel.
bool CaptureShortcut(QWidget* AOwner, TShortcutBinding& ABinding, bool& AAlternative)
{
    const std::unique_ptr<QDialog> form = CreateShortcutCaptureWindow(AOwner);
    const auto* controller = form->findChild<TShortcutCaptureController*>();
    if (ShowModalLocalized(form.get()) != mrOk || !controller->Captured) return false;
    // Copied out while the form is still alive, because the controller that holds the binding is
    // deleted with it.
    ABinding = controller->Binding;
    AAlternative = form->findChild<QCheckBox*>(QStringLiteral("ShortcutCaptureAlternativeCheck"))->isChecked();
    return true;
}

} // namespace orvik
