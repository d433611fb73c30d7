/*
 * Checks which catalogue keys a form's texts get, which passes replace a text, and when a window
 * is walked again. Sample forms carry Polish captions and register their components through Own;
 * LocalizeForm stores those captions as defaults in the catalogue and puts overrides or language
 * texts in their place. Tests that call AppTextLocalizerInstance() let Idle() trigger the walk
 * instead. The catalogue and the localizer are shared instances that the fixture sets up and frees
 * around each test, and a test has to load its texts before the pass that is meant to show them.
 */
#include "shell/ui/FormLocalizer.h"

#include "platform/AppText.h"
#include "platform/TestFolder.h"
#include "shell/AppFont.h"
#include "shell/AppTextCatalog.h"
#include "shell/FormTextKeys.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Lets gtest print a QString as readable text when a check fails. It sits in the global namespace
// because gtest finds it by argument-dependent lookup, and QString lives there.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvik::form_localizer_tests {
namespace {

// "Widok", a TRetroPopupForm. Its components in creation order: 0 a panel, 1 a label inside the
// panel, 2 OkButton with a hint, 3 a label, 4 ModeBox, 5 a separator label "-", 6 a label that is
// left alone, 7 a dialog of its own.
struct TSampleForm {
    TSampleForm()
    {
        Form->setWindowTitle("Widok");
        SetComponentClassName(Form.get(), "TRetroPopupForm");
        Panel = Own(Form.get(), new QFrame(Form.get()));
        // The label is a child of Panel but is owned by the form. Its number comes from its place
        // among the Own calls, so being nested does not matter.
        Position = Own(Form.get(), new QLabel("Pozycja", Panel));
        Ok = Own(Form.get(), new QPushButton("Zapisz", Form.get()));
        Ok->setObjectName("OkButton");
        Ok->setToolTip("Zapisuje obraz");
        Scale = Own(Form.get(), new QLabel("Skala", Form.get()));
        Mode = Own(Form.get(), new QComboBox(Form.get()));
        Mode->setObjectName("ModeBox");
        // The empty third item is there to show that an empty text gets no key: the expected
        // entries stop at item 1.
        Mode->addItems({"Obraz", "Maska", ""});
        Mode->setCurrentIndex(1);
        // Takes place 5 although it yields no text entry, as places count components and not
        // texts.
        Own(Form.get(), new QLabel("-", Form.get()));
        Kept = Own(Form.get(), new QLabel("Stale", Form.get()));
        ExcludeFromLocalization(Kept);
        Own(Form.get(), new QDialog(Form.get()))->setWindowTitle("Inne");
    }
    // The scope joins the class and the caption in lower case: "TRetroPopupForm" and "Widok" give
    // "tretropopupform_widok".
    static std::string Key(std::string_view component, std::string_view property)
    {
        return UiTextKey("tretropopupform_widok", component, property);
    }

    // Owns the dialog and, through Qt's parent links, the widgets below; the raw pointers are
    // valid only as long as it is.
    std::unique_ptr<QDialog> Form = std::make_unique<QDialog>();
    QFrame* Panel;
    QLabel* Position;
    QPushButton* Ok;
    QLabel* Scale;
    QComboBox* Mode;
    QLabel* Kept;
};

// A catalogue of its own per test, with no built-in defaults.
class FormLocalizer : public ::testing::Test {
protected:
    FormLocalizer() { CreateAppTexts(FFolder / "orvik.text-overrides.json", {}); }
    ~FormLocalizer() override
    {
        // The hook and the handler may hold references to locals of the finished test, so they are
        // cleared before anything else. The localizer is then freed ahead of the catalogue.
        SetFormShownHook({});
        SetAppTextsChangedHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }
    // Valid only between CreateAppTexts and FreeAppTexts, since the pointer is dereferenced
    // unchecked.
    static TAppTextCatalog& Catalog() { return *AppTextCatalogInstance(); }
    // An event arrives (as the user's click would), then the queue runs dry: the idle pass runs.
    static void Idle()
    {
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
        // One call delivers the event; the further ones give the idle pass a turn after the queue
        // has emptied.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    test::TTestFolder FFolder;
};

TEST_F(FormLocalizer, KeysOfNestedComponentsFollowCreationOrder)
{
    TSampleForm sample;
    // An unnamed component is numbered by its place among all owned components, not among its own
    // kind: "Skala" is the second label but sits at place 3, hence tlabel_3. A named one uses its
    // object name, so OkButton becomes okbutton wherever it stands. The panel at place 0 has no
    // text and gives no entry.
    const std::vector<TFormTextEntry> expected = {
        {TSampleForm::Key("form", "caption"), "Widok"},
        {TSampleForm::Key("tlabel_1", "caption"), "Pozycja"},
        {TSampleForm::Key("okbutton", "caption"), "Zapisz"},
        {TSampleForm::Key("okbutton", "hint"), "Zapisuje obraz"},
        {TSampleForm::Key("tlabel_3", "caption"), "Skala"},
        {UiItemTextKey("tretropopupform_widok", "modebox", 0), "Obraz"},
        {UiItemTextKey("tretropopupform_widok", "modebox", 1), "Maska"},
    };
    EXPECT_EQ(FormTextEntries(sample.Form.get()), expected);

    LocalizeForm(sample.Form.get(), true);
    std::vector<std::string> keys;
    for (const TFormTextEntry& entry : expected) {
        keys.push_back(entry.Key);
        EXPECT_EQ(Catalog().GetDefaultText(entry.Key), entry.Text) << entry.Key;
    }
    // GetKeys() is compared in sorted order, while the expected entries follow the form.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(Catalog().GetKeys(), keys) << "no separator, no skipped control, no owned window";

    // A component made before an unnamed one moves its key.
    QDialog other;
    other.setWindowTitle("Rozmiar mapy");
    auto* first = Own(&other, new QLabel("A", &other));
    auto* second = Own(&other, new QLabel("B", &other));
    EXPECT_EQ(FormTextEntries(&other).back().Key, "ui.form_rozmiar_mapy.tlabel_1.caption");
    // Deleting A drops it from the owned components, so B moves from place 1 to place 0 and its
    // key changes with it. Only an object name keeps a key steady when components come and go.
    delete first;
    EXPECT_EQ(FormTextEntries(&other).back().Key, "ui.form_rozmiar_mapy.tlabel_0.caption");
    (void)second;
}

TEST_F(FormLocalizer, ScopesComeFromTheClassAndTheFirstCaption)
{
    struct Case { const char* ClassName; const char* Caption; const char* Scope; };
    // A form without a set class name starts its scope with "form". The main form uses its class
    // alone, so the version number in its caption cannot move its keys. Runs of spaces and
    // punctuation become a single underscore: "Ustawienia - ogólne" ends as "ustawienia_ogólne".
    const Case cases[] = {
        {nullptr, "Rozmiar mapy", "form_rozmiar_mapy"},
        {"TRetroPopupForm", "Widok", "tretropopupform_widok"},
        {"TMainForm", "Orvik 0.51", "tmainform"},
        {nullptr, "", "form_unnamed"},
        {nullptr, "Zażółć gęślą jaźń!", "form_zażółć_gęślą_jaźń"},
        {"TSettingsForm", "Ustawienia - ogólne", "tsettingsform_ustawienia_ogólne"},
    };
    for (const Case& c : cases) {
        QDialog form;
        if (c.ClassName) SetComponentClassName(&form, c.ClassName);
        form.setWindowTitle(QString::fromUtf8(c.Caption));
        EXPECT_EQ(AppTextScopeForForm(&form), c.Scope) << c.Caption;
        LocalizeForm(&form, true);
        // The scope must survive a changed title, because localising replaces the title itself;
        // computed anew, it would send later passes to other keys.
        form.setWindowTitle("Inny");
        EXPECT_EQ(AppTextScopeForForm(&form), c.Scope) << "kept from the first localisation";
    }
    // The main window's caption is the program's own.
    EXPECT_EQ(Catalog().GetDefaultText("ui.tmainform.form.caption"), "");
    // GetDefaultText returns an empty string for a key that was never stored, so this text shows
    // that an ordinary form did register its caption, unlike the main form.
    EXPECT_EQ(Catalog().GetDefaultText("ui.form_rozmiar_mapy.form.caption"), "Rozmiar mapy");

    QWidget window;
    window.setWindowTitle("Okno");
    EXPECT_EQ(AppTextScopeForForm(&window), "form_okno");
    TRetroPaintBox box;
    // The place is passed in, so the name can be built for a component that belongs to no form.
    EXPECT_EQ(ComponentKeyName(&box, 4), "tretropaintbox_4");
}

// A window built in code takes its caption and column captions from the catalogue, so in another
// language they come translated; its other controls must still find their texts under the keys of
// the built-in captions.
TEST_F(FormLocalizer, AWindowCaptionedInTheChosenLanguageKeepsTheKeysOfItsBuiltInCaption)
{
    // The built-in texts as the program has them: the window was localised once in Polish.
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"dialog.map.new.title", "Nowy ekran lub mapa"},
             {"ui.form_nowy_ekran_lub_mapa.form.caption", "Nowy ekran lub mapa"},
             {"ui.form_nowy_ekran_lub_mapa.cancelbutton.caption", "Anuluj"},
             {"noun.map", "Mapa"},
             {"ui.tretropopupform_mapa.form.caption", "Mapa"},
             {"table.column.name", "Nazwa"},
             {"xex.title", "Eksport XEX"},
             {"ui.form_eksport_xex.developer_edit.caption", "Edytuj"},
             {"list.name", "Nazwa"}})
        Catalog().Text(key, text);
    // Loaded after the Polish defaults were stored, as the way back from a translated caption
    // needs both texts. The popup's own caption key and the "Edytuj" text get no translation, so
    // their scopes have to be found through other keys.
    Catalog().LoadLanguageFromJsonText(R"({"dialog.map.new.title": "New screen or map",
        "ui.form_nowy_ekran_lub_mapa.form.caption": "New screen or map",
        "ui.form_nowy_ekran_lub_mapa.cancelbutton.caption": "Cancel", "noun.map": "Map",
        "table.column.name": "Name", "list.name": "Name", "xex.title": "XEX export"})");
    struct Case {
        const char* Name;
        const char* ClassName;
        std::string Caption;
        const char* Scope;
    };
    // A caption is traced back to its built-in text, and the result is used only if a window with
    // that scope is known. "Map" comes from "Mapa": with the popup class this gives
    // tretropopupform_mapa, which has a stored key. Without a class it would give form_mapa, which
    // has none, so the caption stays as it is and the scope is form_map.
    const Case cases[] = {
        {"translated caption", nullptr, AppText("dialog.map.new.title", "Nowy ekran lub mapa"),
         "form_nowy_ekran_lub_mapa"},
        {"built-in caption", nullptr, "Nowy ekran lub mapa", "form_nowy_ekran_lub_mapa"},
        {"a popup's translated caption", "TRetroPopupForm", AppText("noun.map", "Mapa"), "tretropopupform_mapa"},
        // A window left alone by the localiser is known by its other keys, such as its title-bar button's.
        {"a window known by another key", nullptr, AppText("xex.title", "Eksport XEX"), "form_eksport_xex"},
        // No window of that built-in caption is known: the caption as it is.
        {"translated, no such window", nullptr, AppText("noun.map", "Mapa"), "form_map"},
        {"unknown caption", nullptr, "Sample", "form_sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QDialog form;
        if (c.ClassName) SetComponentClassName(&form, c.ClassName);
        form.setWindowTitle(QString::fromStdString(c.Caption));
        EXPECT_EQ(AppTextScopeForForm(&form), c.Scope);
    }

    QDialog form;
    form.setWindowTitle(QString::fromStdString(AppText("dialog.map.new.title", "Nowy ekran lub mapa")));
    auto* cancel = Own(&form, new QPushButton("Anuluj", &form));
    cancel->setObjectName("CancelButton");
    auto* list = Own(&form, new QTreeWidget(&form));
    // The column is already "Name" when the form is first walked, while the button above still
    // carries its Polish text. The pass has to handle both starting points in one form.
    list->setHeaderLabels({QString::fromStdString(AppText("list.name", "Nazwa"))});
    LocalizeForm(&form, true);
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(list->headerItem()->text(0), "Name");
    EXPECT_EQ(Catalog().GetDefaultText("ui.form_new_screen_or_map.cancelbutton.caption"), "")
        << "no key of the translated caption";
    // A column without a named key falls back to a hashed one. Its absence shows that "Name" was
    // recognised as the translation of "Nazwa" and not stored as a new built-in caption.
    EXPECT_EQ(Catalog().GetDefaultText(HashedTextKey("table.column", "Name")), "") << "no key of the translated column";
    // Back in Polish the same keys give the built-in texts.
    Catalog().ClearLanguage();
    LocalizeForm(&form, true);
    // The column was never "Nazwa" in this form; that text can only come from the default under
    // table.column.name.
    EXPECT_EQ(cancel->text(), "Anuluj");
    EXPECT_EQ(list->headerItem()->text(0), "Nazwa");
}

TEST_F(FormLocalizer, ComponentsInOwningOrderWithTheirClassNamesAndTags)
{
    QDialog form;
    struct Case { QObject* Component; const char* ClassName; };
    // The order of the rows matters: the components are owned in this order below, and the
    // expected list is built from it. Several Qt classes share one name, such as QFrame and
    // QWidget as TPanel, while a plain QObject keeps its Qt class name.
    const Case cases[] = {
        {new QPushButton(&form), "TButton"},   {new QCommandLinkButton(&form), "TButton"},
        {new QToolButton(&form), "TSpeedButton"}, {new QTreeWidget(&form), "TListView"},
        {new QFrame(&form), "TPanel"},         {new QWidget(&form), "TPanel"},
        {new QLineEdit(&form), "TEdit"},       {new QCheckBox(&form), "TCheckBox"},
        {new TRetroScrollBox(&form), "TRetroScrollBox"}, {new QObject(&form), "QObject"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComponentClassName(c.Component), c.ClassName);
        Own(&form, c.Component);
    }
    EXPECT_EQ(ComponentClassName(&form), "TForm");
    Own(&form, cases[0].Component); // owning again keeps the first place
    delete cases[1].Component;
    std::vector<QObject*> expected;
    for (const Case& c : cases) expected.push_back(c.Component);
    // Index 1 is the button deleted above; the owned list must have closed the gap and kept the
    // order of the rest.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(OwnedComponents(&form), expected);
    EXPECT_TRUE(OwnedComponents(nullptr).empty());

    EXPECT_EQ(ComponentTag(&form), 0);
    SetComponentTag(&form, 17);
    EXPECT_EQ(ComponentTag(&form), 17);
    // A name set by hand takes precedence over the "TForm" that the dialog had until now.
    SetComponentClassName(&form, "TMainForm");
    EXPECT_EQ(ComponentClassName(&form), "TMainForm");
}

TEST_F(FormLocalizer, KeyPartsKeepLettersAndDigitsOfAnyScript)
{
    struct Case { const char* Text; const char* Part; };
    // Letters are lower-cased in any script, and each run of other characters turns into one
    // underscore that is dropped at either end: "__a--b__" gives "a_b". When nothing is left, as
    // with "" or "!!!", the part is "unnamed", so a key never has an empty part.
    const Case cases[] = {
        {"  Nowy ekran Atari ", "nowy_ekran_atari"}, {"__a--b__", "a_b"}, {"OkButton", "okbutton"},
        {"", "unnamed"}, {"!!!", "unnamed"}, {"Ärger 2", "ärger_2"}, {"ΑΒΓ δ", "αβγ_δ"},
        {"x\u00B2", "x"},   // a superscript is a number but no decimal digit
        {"n\u0663", "n\u0663"}, // an Arabic-Indic three is one
    };
    for (const Case& c : cases) EXPECT_EQ(SanitizeKeyPart(c.Text), c.Part) << c.Text;
}

TEST_F(FormLocalizer, ForcedPassesShowLanguageTextsOthersOnlyOverrides)
{
    TSampleForm sample;
    // The language covers OkButton and the first label, and the override below covers the second
    // label. The two passes can then be told apart by which texts change.
    Catalog().LoadLanguageFromJsonText("{\"" + TSampleForm::Key("okbutton", "caption") + "\":\"Save\",\"" +
                                       TSampleForm::Key("tlabel_1", "caption") + "\":\"Position\"}");
    Catalog().SetOverride(TSampleForm::Key("tlabel_3", "caption"), "Zoom");

    // An unforced pass applies the override and leaves the language texts waiting. It still stores
    // the built-in captions as defaults, which the last check of this group reads.
    LocalizeForm(sample.Form.get(), false);
    EXPECT_EQ(sample.Ok->text(), "Zapisz");
    EXPECT_EQ(sample.Position->text(), "Pozycja");
    EXPECT_EQ(sample.Scale->text(), "Zoom");
    EXPECT_EQ(Catalog().GetDefaultText(TSampleForm::Key("okbutton", "caption")), "Zapisz");

    LocalizeForm(sample.Form.get(), true);
    EXPECT_EQ(sample.Ok->text(), "Save");
    EXPECT_EQ(sample.Position->text(), "Position");
    EXPECT_EQ(sample.Scale->text(), "Zoom");
    // There is no language text for the hint, so even a forced pass keeps the built-in one.
    EXPECT_EQ(sample.Ok->toolTip(), "Zapisuje obraz");
    EXPECT_EQ(sample.Kept->text(), "Stale");
}

TEST_F(FormLocalizer, IdlePassesTakeNewGrownAndRevisedForms)
{
    (void)AppTextLocalizerInstance();
    const std::string newKey = TSampleForm::Key("newlabel", "caption");
    // Saved before a component with this key exists, so that adding the label later is the only
    // change and no new text can set off the walk.
    Catalog().SetOverride(newKey, "New");
    auto sample = std::make_unique<TSampleForm>();
    Catalog().SetOverride(TSampleForm::Key("tlabel_1", "caption"), "Position");
    Idle();
    EXPECT_EQ(sample->Position->text(), "Position");
    EXPECT_EQ(Catalog().GetDefaultText(TSampleForm::Key("okbutton", "caption")), "Zapisz");

    // A component added later: the form is walked again although no text changed.
    auto* added = Own(sample->Form.get(), new QLabel("Nowa", sample->Form.get()));
    added->setObjectName("NewLabel");
    Idle();
    EXPECT_EQ(added->text(), "New");

    // An override saved meanwhile reaches the form without a forced pass.
    Catalog().SetOverride(TSampleForm::Key("okbutton", "caption"), "Save");
    Idle();
    EXPECT_EQ(sample->Ok->text(), "Save");

    // The form is destroyed after the localizer has walked it; the next pass must not touch the
    // old pointer.
    sample.reset();
    Idle();
}

// A window the idle pass has already walked: whatever may put a widget out of the application
// font since then is mended at the next pass, on every widget of the window.
TEST_F(FormLocalizer, IdlePassesKeepEveryWidgetInTheApplicationFont)
{
    const std::string before = AppFontName();
    const auto useFonts = [](std::vector<std::string> names) {
        TAppFontPort port;
        // The names are captured by value because the port keeps this function after useFonts has
        // returned.
        port.ScreenFontNames = [names] { return names; };
        SetAppFontPort(port);
    };
    useFonts({"Alpha Sans", "Beta Mono"});
    SetAppFontName("Alpha Sans");
    // A family that is not among the names offered by the port, so it differs from the application
    // font in each case.
    const QFont other("Gamma Serif");
    struct TCase {
        const char* Name;
        std::function<void(TSampleForm&)> Change;
    };
    const TCase cases[] = {
        {"font renamed", [](TSampleForm&) { SetAppFontName("Beta Mono"); }},
        {"widget added later", [&other](TSampleForm& s) { (new QLabel("Nowa", s.Panel))->setFont(other); }},
        {"widget moved in",
         [&other](TSampleForm& s) {
             // The label gets its font while it has no parent, so the form sees neither its
             // creation nor the font change, only the move.
             auto* label = new QLabel("Nowa");
             label->setFont(other);
             label->setParent(s.Form.get());
         }},
        {"font of a widget set", [&other](TSampleForm& s) { s.Position->setFont(other); }},
    };
    (void)AppTextLocalizerInstance();
    for (const TCase& c : cases) {
        // The renaming case leaves "Beta Mono" behind, so each case sets the starting font again.
        SetAppFontName("Alpha Sans");
        TSampleForm sample;
        Idle();
        // This second pass lets the window settle. What happens after it can only be caused by the
        // change under test.
        Idle(); // nothing changed since the walk
        c.Change(sample);
        Idle();
        const std::string family = AppFontName();
        EXPECT_EQ(sample.Form->font().family().toStdString(), family) << c.Name;
        // findChildren searches all levels, so this also covers the label excluded from
        // localisation and the dialog owned by the form: being left out of the texts does not
        // exempt a widget from the font.
        for (const QWidget* widget : sample.Form->findChildren<QWidget*>())
            EXPECT_EQ(widget->font().family().toStdString(), family) << c.Name << ' ' << widget->metaObject()->className();
    }
    // The earlier name is offered by the port before it is set again, and the port itself is
    // removed last.
    useFonts({before});
    SetAppFontName(before);
    SetAppFontPort({});
}

// Windows made, or taken out of another window, after the idle passes have settled are found at
// the next pass; a window put into another one is no longer taken for a window.
TEST_F(FormLocalizer, IdlePassesFindWindowsMadeOrTakenOutSinceTheLastPass)
{
    (void)AppTextLocalizerInstance();
    TSampleForm settled;
    Idle();
    Idle();

    // The override is saved before the window exists. The key follows from the caption "Pozniej"
    // and from the label being the first owned component, at place 0.
    Catalog().SetOverride(UiTextKey("form_pozniej", "tlabel_0", "caption"), "Later");
    QDialog later;
    later.setWindowTitle("Pozniej");
    auto* laterLabel = Own(&later, new QLabel("Potem", &later));
    Idle();
    EXPECT_EQ(laterLabel->text(), "Later");
    EXPECT_EQ(AppTextScopeForForm(&later), "form_pozniej");

    Catalog().SetOverride(UiTextKey("form_panel", "tlabel_0", "caption"), "Out");
    QWidget host;
    // The panel has a title and an owned label like a window, but a parent. The override prepared
    // for it must therefore stay unused until setParent(nullptr) makes it a window.
    auto* panel = new QWidget(&host);
    panel->setWindowTitle("Panel");
    auto* panelLabel = Own(panel, new QLabel("Wewnatrz", panel));
    Idle();
    EXPECT_EQ(panelLabel->text(), "Wewnatrz") << "a part of a window is no window";
    panel->setParent(nullptr);
    Idle();
    EXPECT_EQ(panelLabel->text(), "Out");
    // Back inside the host, the panel is no longer walked as a window. "Out" stays from the
    // earlier pass, and the later override "Out again" does not reach it. The host also deletes it
    // again.
    panel->setParent(&host);
    Idle();
    Catalog().SetOverride(UiTextKey("form_panel", "tlabel_0", "caption"), "Out again");
    Idle();
    EXPECT_EQ(panelLabel->text(), "Out");
}

TEST_F(FormLocalizer, NoLocalisedTextCountsAsAUsersEdit)
{
    TSampleForm sample;
    int changes = 0;
    // Counts what a user's edit would also trigger. Setting a window title normally emits
    // windowTitleChanged, so a final count of 0 means that the passes kept these signals from the
    // listeners.
    QObject::connect(sample.Mode, &QComboBox::currentIndexChanged, [&] { ++changes; });
    QObject::connect(sample.Mode, &QComboBox::currentTextChanged, [&] { ++changes; });
    QObject::connect(sample.Form.get(), &QWidget::windowTitleChanged, [&] { ++changes; });
    Catalog().LoadLanguageFromJsonText("{\"" + UiItemTextKey("tretropopupform_widok", "modebox", 1) +
                                       "\":\"Mask\",\"" + TSampleForm::Key("form", "caption") + "\":\"View\"}");
    Catalog().SetOverride(UiItemTextKey("tretropopupform_widok", "modebox", 0), "Picture");

    (void)AppTextLocalizerInstance();
    // The unforced pass applies the override on item 0; the language texts for item 1 and for the
    // caption need the forced pass further down.
    Idle();
    EXPECT_EQ(sample.Mode->itemText(0), "Picture");
    LocalizeForm(sample.Form.get(), true);
    EXPECT_EQ(sample.Mode->itemText(1), "Mask");
    EXPECT_EQ(sample.Form->windowTitle(), "View");
    // Item 1 is the selected one and its text has just been replaced, yet the selection must stay
    // where it was.
    EXPECT_EQ(sample.Mode->currentIndex(), 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(FormLocalizer, ComboItemsAreLocalisedUpTo64)
{
    for (int count : {64, 65}) {
        // Each round needs an empty catalogue: the default stored for item_63 in the round with 64
        // items would otherwise still be there when the round with 65 expects none. The localizer
        // is freed first, as in the fixture's destructor.
        FreeAppTextLocalizer();
        FreeAppTexts();
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        QDialog form;
        form.setWindowTitle("Lista");
        auto* combo = Own(&form, new QComboBox(&form));
        combo->setObjectName("Box");
        for (int i = 0; i < count; ++i) combo->addItem(QString("p%1").arg(i));
        Catalog().LoadLanguageFromJsonText(R"({"ui.form_lista.box.item_0":"x0","ui.form_lista.box.item_63":"x63"})");
        LocalizeForm(&form, true);
        // The limit works on the whole list: with 65 items not even the first 64 are localised,
        // and no default is stored for them.
        const bool localised = count <= 64;
        EXPECT_EQ(combo->itemText(0), localised ? "x0" : "p0") << count;
        EXPECT_EQ(combo->itemText(63), localised ? "x63" : "p63") << count;
        EXPECT_EQ(Catalog().GetDefaultText("ui.form_lista.box.item_63"), localised ? "p63" : "") << count;
    }
}

TEST_F(FormLocalizer, ATaggedFormKeepsItsTextsButGetsTheApplicationFont)
{
    QDialog form;
    form.setWindowTitle("O programie");
    auto* label = Own(&form, new QLabel("Witaj", &form));
    ExcludeFromLocalization(&form);
    // A translation exists for the caption, so an unchanged title shows that the tagged form was
    // skipped and not merely untranslated.
    Catalog().LoadLanguageFromJsonText(R"({"ui.form_o_programie.form.caption":"About"})");
    LocalizeForm(&form, true);
    EXPECT_EQ(form.windowTitle(), "O programie");
    EXPECT_EQ(label->text(), "Witaj");
    EXPECT_TRUE(Catalog().GetKeys().empty());
    EXPECT_EQ(form.font().family().toStdString(), AppFontName());
    EXPECT_EQ(label->font().family().toStdString(), AppFontName());
    EXPECT_TRUE(FormTextEntries(&form).empty());
}

TEST_F(FormLocalizer, ListColumnsShareTableKeysKeptFromTheFirstCaptions)
{
    QDialog form;
    form.setWindowTitle("Ekrany");
    auto* list = Own(&form, new QTreeWidget(&form));
    // "Nazwa" and "Plik" belong to known column keys shared between tables, table.column.name and
    // table.column.file. "Kolor" has no such key and gets one hashed from its text.
    list->setHeaderLabels({"Nazwa", "Plik", "Kolor"});
    Catalog().LoadLanguageFromJsonText(R"({"table.column.name":"Name"})");

    LocalizeForm(&form, false); // columns do not wait for a forced pass
    auto header = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < list->columnCount(); ++i) texts.push_back(list->headerItem()->text(i).toStdString());
        return texts;
    };
    EXPECT_EQ(header(), (std::vector<std::string>{"Name", "Plik", "Kolor"}));
    EXPECT_EQ(Catalog().GetDefaultText("table.column.name"), "Nazwa");
    EXPECT_EQ(Catalog().GetDefaultText("table.column.file"), "Plik");
    EXPECT_EQ(Catalog().GetDefaultText(HashedTextKey("table.column", "Kolor")), "Kolor");

    // The keys stay those of the first captions, so going back to Polish works.
    Catalog().ClearLanguage();
    // The header now reads "Name", so the way back to "Nazwa" depends on the keys remembered from
    // the first pass.
    LocalizeListView(list);
    EXPECT_EQ(header(), (std::vector<std::string>{"Nazwa", "Plik", "Kolor"}));

    // Another column count: keys from the captions as they are now.
    list->setHeaderLabels({"Typ", "Tryb"});
    // setHeaderLabels can add columns but does not remove any, so the third one must be cut off
    // here for the count to go from 3 to 2.
    list->setColumnCount(2);
    Catalog().LoadLanguageFromJsonText(R"({"table.column.type":"Type"})");
    LocalizeListView(list);
    EXPECT_EQ(header(), (std::vector<std::string>{"Type", "Tryb"}));
}

TEST_F(FormLocalizer, FindComponentForTextKey)
{
    TSampleForm sample;
    LocalizeForm(sample.Form.get(), true);
    struct Case { const char* Key; QObject* Component; };
    // Keys match regardless of letter case. The developer_edit part belongs to no component and
    // leads to the form itself. A key of another scope, with an empty or missing part, or with an
    // unknown component gives nullptr.
    const Case cases[] = {
        {"ui.tretropopupform_widok.form.caption", sample.Form.get()},
        {"UI.TRetroPopupForm_Widok.OkButton.Hint", sample.Ok},
        {"ui.tretropopupform_widok.tlabel_3.caption", sample.Scale},
        {"ui.tretropopupform_widok.tlabel_1.caption", sample.Position},
        {"ui.tretropopupform_widok.developer_edit.text", sample.Form.get()},
        {"ui.form_tekst.form.caption", nullptr},
        {"ui.tretropopupform_widok..caption", nullptr},
        {"ui.tretropopupform_widok.okbutton", nullptr},
        {"ui.tretropopupform_widok.nothing.caption", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindComponentForTextKey(sample.Form.get(), c.Key), c.Component) << c.Key;
    EXPECT_EQ(FindComponentForTextKey(nullptr, "ui.x.form.caption"), nullptr);
}

TEST_F(FormLocalizer, ChangedTextsReachEveryWindowThenTheHandler)
{
    TSampleForm shown;
    shown.Form->show();
    QDialog hidden;
    hidden.setWindowTitle("Ukryte");
    auto* label = Own(&hidden, new QLabel("Tekst", &hidden));
    label->setObjectName("Text");
    // Stores the built-in captions of both windows before the language is loaded, including those
    // of the dialog that is never shown.
    LocalizeOpenForms(false);
    Catalog().LoadLanguageFromJsonText(R"({"ui.form_ukryte.text.caption":"Text",)"
                                       R"("ui.tretropopupform_widok.okbutton.caption":"Save"})");
    int handled = 0;
    // The check inside the handler proves the order: the hidden window already has its new text
    // when the handler runs.
    SetAppTextsChangedHandler([&] {
        ++handled;
        EXPECT_EQ(label->text(), "Text");
    });
    NotifyAppTextsChanged();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(shown.Ok->text(), "Save");
}

TEST_F(FormLocalizer, ShowingLocalisesRunsTheHookThenShows)
{
    TSampleForm sample;
    Catalog().LoadLanguageFromJsonText(R"({"ui.tretropopupform_widok.okbutton.caption":"Save"})");
    std::vector<std::string> seen;
    SetFormShownHook([&](QWidget* form) {
        // Records text and visibility at the moment of the hook. "Save hidden" therefore means
        // that the form was localised before the hook and shown only after it.
        seen.push_back(sample.Ok->text().toStdString() + (form->isVisible() ? " visible" : " hidden"));
        // The modal run answers once its loop is running.
        if (auto* dialog = qobject_cast<QDialog*>(form); dialog != nullptr && seen.size() == 2)
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(7); }, Qt::QueuedConnection);
    });
    ShowLocalized(sample.Form.get());
    EXPECT_TRUE(sample.Form->isVisible());
    // Hidden again so that the modal run starts from the same state and the hook can report
    // "hidden" a second time.
    sample.Form->hide();
    EXPECT_EQ(ShowModalLocalized(sample.Form.get()), 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"Save hidden", "Save hidden"}));
}

} // namespace
} // namespace orvik::form_localizer_tests
