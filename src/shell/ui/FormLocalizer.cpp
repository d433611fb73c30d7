/*
 * Puts the catalog's texts and the application font into the program's windows. For a form it
 * derives a key scope, builds a slot for each translatable text of its owned components, and
 * writes the catalog's effective text back where it differs. Forms come here through explicit
 * calls before they are shown, through NotifyAppTextsChanged, and through an idle pass that uses
 * change counters and per-form records to skip finished work. Scopes and column keys are derived
 * from captions, which translation changes, so they are recorded at first sight and reused.
 */
#include "shell/ui/FormLocalizer.h"

#include "platform/qt/HandlerGuard.h"
#include "shell/ui/RetroControls.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/ui/ShortcutFormSupport.h"

#include "shell/AppTextCatalog.h"
#include "shell/FormTextKeys.h"
#include "platform/qt/AppFontBackend.h"
#include "shell/AppFont.h"
#include "shell/ui/FormComponents.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

namespace orvik::form_localizer_cpp {
namespace {

// The limit is all or nothing: a combo box with 64 items has each of them localised, one with 65
// has none.
constexpr int MaxLocalizedItems = 64;

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsSkipped(const QObject* object) { return ComponentTag(object) == LocalizationSkipTag; }

// The text behind each localised property name, for the controls that have it.
std::optional<QString> ReadProperty(const QObject* component, std::string_view property)
{
    if (property == "caption") {
        if (const auto* label = qobject_cast<const QLabel*>(component)) return label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(component)) return button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(component)) return group->title();
        if (const auto* menu = qobject_cast<const QMenu*>(component)) return menu->title();
        if (const auto* action = qobject_cast<const QAction*>(component)) return action->text();
        // No value means that the control lacks the property and gets no slot. An empty text is a
        // value and does get one, which HasText rules out later.
        return std::nullopt;
    }
    if (property == "hint") {
        if (const auto* widget = qobject_cast<const QWidget*>(component)) return widget->toolTip();
        return std::nullopt;
    }
    // Title and Filter belong to components that carry them as properties of those names.
    const QVariant value = component->property(property == "title" ? "Title" : "Filter");
    // Other types are not converted, and a property that was never set is invalid, so neither
    // gives a slot.
    if (value.typeId() == QMetaType::QString) return value.toString();
    return std::nullopt;
}

void WriteProperty(QObject* component, std::string_view property, const QString& text)
{
    if (property == "caption") {
        if (auto* label = qobject_cast<QLabel*>(component)) label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(component)) button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(component)) group->setTitle(text);
        else if (auto* menu = qobject_cast<QMenu*>(component)) menu->setTitle(text);
        else if (auto* action = qobject_cast<QAction*>(component)) action->setText(text);
    } else if (property == "hint") {
        if (auto* widget = qobject_cast<QWidget*>(component)) widget->setToolTip(text);
    } else {
        component->setProperty(property == "title" ? "Title" : "Filter", text);
    }
}

// In ReadProperty and WriteProperty a name other than caption, hint or title ends up at Filter, so
// a new name here needs a branch in both.
constexpr std::string_view LocalizedProperties[] = {"caption", "hint", "title", "filter"};

std::unique_ptr<TAppTextLocalizer>& Instance()
{
    static std::unique_ptr<TAppTextLocalizer> localizer;
    return localizer;
}

std::function<void()>& TextsChangedHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<void(QWidget*)>& FormShownHook()
{
    static std::function<void(QWidget*)> hook;
    return hook;
}

} // namespace
} // namespace orvik::form_localizer_cpp

namespace orvik {

// Makes a lower-case key part in which each run of other characters becomes one underscore,
// written only once a letter or digit follows, so none stands at either end: " Open file... "
// gives "open_file". A text without letters or digits gives "unnamed".
std::string SanitizeKeyPart(std::string_view text)
{
    using namespace form_localizer_cpp;
    const QString lowered = ToQString(text).trimmed().toLower();
    QString result;
    bool pendingSeparator = false;
    // Goes by whole code points, since a letter outside the basic plane takes two UTF-16 units and
    // would fail the letter test in halves.
    for (const char32_t c : lowered.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isDigit(c)) {
            if (pendingSeparator && !result.isEmpty()) result += u'_';
            pendingSeparator = false;
            result += QString::fromUcs4(&c, 1);
        } else {
            pendingSeparator = true;
        }
    }
    return result.isEmpty() ? std::string("unnamed") : result.toStdString();
}

std::string BuildFormScope(const QWidget* form)
{
    using namespace form_localizer_cpp;
    if (form == nullptr) return {};
    const std::string className = ComponentClassName(form);
    const std::string caption = form->windowTitle().toStdString();
    // The caption is left out here, so a main window title that changes does not move its keys.
    if (className == "TMainForm") return SanitizeKeyPart(className);
    // With the caption "Sort Order" a TForm gives "form_sort_order", and a class TPickDialog gives
    // "tpickdialog_sort_order".
    auto scopeOf = [&className](const std::string& ACaption) {
        return className == "TForm" ? "form_" + SanitizeKeyPart(ACaption)
                                    : SanitizeKeyPart(className) + "_" + SanitizeKeyPart(ACaption);
    };
    const std::string scope = scopeOf(caption);
    // A window captioned in the chosen language keeps the scope of its built-in caption, or its
    // controls' texts would be looked for under keys that no language has.
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    auto known = [&catalog](const std::string& AScope) { return catalog->HasKeysUnder("ui." + AScope + "."); };
    // The first built-in caption whose scope has keys wins. When none has, the scope of the
    // present caption stands.
    if (catalog && !known(scope))
        for (const std::string& builtIn : catalog->DefaultsShownAs(caption))
            if (known(scopeOf(builtIn))) return scopeOf(builtIn);
    return scope;
}

// An object name makes the key independent of position. Without one the index goes in: an unnamed
// QLabel at index 2 gives "tlabel_2", counting components of all classes, so one owned earlier in
// the window shifts the keys after it.
std::string ComponentKeyName(const QObject* component, int index)
{
    using namespace form_localizer_cpp;
    if (component == nullptr) return {};
    const QString name = component->objectName();
    if (!name.isEmpty()) return SanitizeKeyPart(name.toStdString());
    return SanitizeKeyPart(ComponentClassName(component)) + "_" + std::to_string(index);
}

bool IsForm(const QObject* object)
{
    using namespace form_localizer_cpp;
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (widget == nullptr || !widget->isWindow()) return false;
    // Menus, drop-down lists and tooltips are windows to Qt as well, but of the popup and tooltip
    // types, and must not be treated as forms.
    switch (widget->windowType()) {
    case Qt::Window: case Qt::Dialog: case Qt::Sheet: case Qt::Drawer: case Qt::Tool: case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

std::vector<QWidget*> OpenForms()
{
    using namespace form_localizer_cpp;
    std::vector<QWidget*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (IsForm(widget)) forms.push_back(widget);
    return forms;
}

// Counts the events after which a widget may be out of the application font: a widget made, added
// to another one or taken out of it, or a widget's font changed; and, of these, those after which
// the program's windows may be others. Between them the idle pass need not look again.
class TWidgetFontWatch final : public QObject {
public:
    // As a filter on the application object it sees the events of the other objects in the main
    // thread, so the work per event has to stay small.
    explicit TWidgetFontWatch(QObject* parent) : QObject(parent) { QCoreApplication::instance()->installEventFilter(this); }
    std::uint64_t Changes() const { return FChanges; }
    std::uint64_t WindowChanges() const { return FWindowChanges; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        const QEvent::Type type = event->type();
        // Leaves the window counter alone, since a font change cannot alter which windows exist.
        if (type == QEvent::FontChange) {
            ++FChanges;
        } else if (type == QEvent::Create || type == QEvent::ParentChange || type == QEvent::ChildAdded) {
            // ChildAdded goes to the parent, so the widget in question is the event's child. That
            // child may still be under construction, and isWidgetType can be relied on even then.
            const QObject* widget = type == QEvent::ChildAdded ? static_cast<QChildEvent*>(event)->child() : watched;
            if (widget->isWidgetType()) {
                ++FWindowChanges;
                ++FChanges;
            }
        }
        // False lets the event go on to its receiver; the watch only counts.
        return false;
    } catch (const std::exception& error) {
        // An exception must not travel through Qt's event delivery, so it is reported here and the
        // event still goes on.
        ReportHandlerError(watched, error);
        return false;
    }

private:
    std::uint64_t FChanges = 0;
    std::uint64_t FWindowChanges = 0;
};

// One translatable text with its key, the text shown now and the way to replace it. The pointer
// and the captures in Write are unguarded, so slots are built for one pass and not kept.
struct TAppTextLocalizer::TSlot {
    std::string Key;
    QObject* Component = nullptr;
    QString Text;
    std::function<void(const QString&)> Write;
    // A lone "-" is a separator in a menu but an ordinary text in a combo box, so items are exempt
    // from that test.
    bool IsItem = false;

    // Empty texts and menu separators have nothing to translate.
    bool HasText() const { return !Text.isEmpty() && (IsItem || Text != QStringLiteral("-")); }
};

// Needs the application object to exist: the watch installs itself on it, and all three helpers
// become its children.
TAppTextLocalizer::TAppTextLocalizer()
{
    using namespace form_localizer_cpp;
    FObserver = new QObject(qApp);
    // Forms opened since the last pass are localised once the event queue has run dry.
    FEvents = new QObject(qApp);
    FFontWatch = new TWidgetFontWatch(qApp);
    QObject::connect(&TAppEvents::Instance(), &TAppEvents::Idle, FEvents.data(), [this] { ApplyOpenForms(false); });
}

TAppTextLocalizer::~TAppTextLocalizer()
{
    using namespace form_localizer_cpp;
    // Goes first because the idle connection captures this; deleting its context object ends the
    // connection, and no pass can start during the teardown.
    delete FEvents.data();
    delete FFontWatch.data();
    delete FObserver.data();
}

std::vector<TAppTextLocalizer::TSlot> TAppTextLocalizer::Slots(QWidget* form, const std::string& scope) const
{
    using namespace form_localizer_cpp;
    std::vector<TSlot> entries;
    // The main form's caption gets no slot, so its window title is left as the program sets it.
    if (ComponentClassName(form) != "TMainForm")
        entries.push_back({UiTextKey(scope, "form", "caption"), form, form->windowTitle(),
                         [form](const QString& text) { form->setWindowTitle(text); }});
    const std::vector<QObject*> components = OwnedComponents(form);
    // The index also counts the components skipped below, so that a key has the same number here
    // as in FindComponentForTextKey.
    for (int index = 0; index < static_cast<int>(components.size()); ++index) {
        QObject* component = components[static_cast<std::size_t>(index)];
        if (IsForm(component) || IsSkipped(component)) continue;
        const std::string part = ComponentKeyName(component, index);
        for (std::string_view property : LocalizedProperties)
            if (std::optional<QString> text = ReadProperty(component, property))
                entries.push_back({UiTextKey(scope, part, property), component, *text,
                                 [component, property](const QString& t) { WriteProperty(component, property, t); }});
        if (auto* combo = qobject_cast<QComboBox*>(component); combo != nullptr && combo->count() <= MaxLocalizedItems)
            for (int i = 0; i < combo->count(); ++i)
                entries.push_back({UiItemTextKey(scope, part, i), combo, combo->itemText(i),
                                 [combo, i](const QString& t) { combo->setItemText(i, t); }, true});
    }
    return entries;
}

// Gives the form its font, then its texts. Without force the texts are passed over while the
// component count and the catalog revision match the record, so a text that the program changes in
// between waits for a forced pass.
void TAppTextLocalizer::ApplyForm(QWidget* form, bool force)
{
    using namespace form_localizer_cpp;
    if (form == nullptr) return;
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    if (!catalog) return;
    const int componentCount = static_cast<int>(OwnedComponents(form).size());
    const int revision = catalog->Revision();
    // Comes before the skip test, so a form excluded from localisation still takes the application
    // font.
    ApplyFormFont(form, force, {AppFontName(), componentCount, revision, 0});
    if (IsSkipped(form)) return;

    auto known = FForms.find(form);
    if (known != FForms.end() && !force && known->second.ComponentCount == componentCount &&
        known->second.Revision == revision)
        return;
    // ApplyFormFont, which saw the form first, forgets it when it is destroyed.
    const std::string scope = known != FForms.end() ? known->second.Scope : BuildFormScope(form);

    // The selections are noted before any item text is written and put back afterwards, so each
    // combo box ends on the item it had.
    std::vector<std::pair<QComboBox*, int>> comboIndexes;
    std::vector<QTreeWidget*> listViews;
    for (QObject* component : OwnedComponents(form)) {
        if (IsForm(component) || IsSkipped(component)) continue;
        if (auto* combo = qobject_cast<QComboBox*>(component)) comboIndexes.emplace_back(combo, combo->currentIndex());
        if (auto* list = qobject_cast<QTreeWidget*>(component)) listViews.push_back(list);
    }
    for (const TSlot& slot : Slots(form, scope)) {
        if (!slot.HasText()) continue;
        const std::string text = slot.Text.toStdString();
        // Called for its effect on the catalog, not for its result, and before the same key is
        // asked about below.
        catalog->Text(slot.Key, text);
        // An unforced pass writes only texts that have an override. A forced one looks at the
        // others too, so a control can leave a text whose override is gone.
        if (!force && !catalog->HasOverride(slot.Key)) continue;
        const QString shown = ToQString(catalog->GetEffectiveText(slot.Key));
        if (shown == slot.Text) continue;
        // The user has changed nothing, so the control's change signals must not reach the
        // program's handlers.
        const QSignalBlocker blocker(slot.Component);
        slot.Write(shown);
    }
    for (const auto& [combo, index] : comboIndexes) {
        const QSignalBlocker blocker(combo);
        // An index of -1, no selection, is restored as well; one past the end is dropped.
        if (index >= -1 && index < combo->count()) combo->setCurrentIndex(index);
    }
    for (QTreeWidget* list : listViews) LocalizeListViewColumns(list);

    // Keeps the scope found before the caption was translated, so the next pass does not derive
    // another one from the new caption.
    FForms[form] = {scope, componentCount, revision};
}

// The idle pass comes after every event: while no widget was added and no font changed anywhere
// since a window's last walk, every widget of it is in the font already, and walking them all
// again would cost each pass.
void TAppTextLocalizer::ApplyFormFont(QWidget* form, bool force, TLocalizedFormFont now)
{
    now.WidgetChanges = FFontWatch ? FFontWatch->Changes() : 0;
    auto known = FFormFonts.find(form);
    // Without the watch the counter stays 0 and would prove nothing, so the form is then walked on
    // each call.
    if (known != FFormFonts.end() && !force && FFontWatch && known->second == now) return;
    // The records are keyed by address, which a later window may get again, so the destruction of
    // the form has to erase them.
    if (known == FFormFonts.end())
        GuardedConnect(form, &QObject::destroyed, FObserver.data(), [this, form] { ForgetLocalizedForm(form); });
    ApplyFontNameToWidget(form, now.FontName);
    // The walk's own font changes leave nothing to do.
    if (FFontWatch) now.WidgetChanges = FFontWatch->Changes();
    // If the counter was 10 and the walk caused three font changes, the record holds 13; the next
    // idle pass reads 13 again and returns early.
    FFormFonts[form] = now;
}

void TAppTextLocalizer::ApplyOpenForms(bool force)
{
    using namespace form_localizer_cpp;
    // Finding the windows visits every widget of the program; while no widget was made, added or
    // taken out since the last search, the windows are those found then (less those destroyed).
    const std::uint64_t windowChanges = FFontWatch ? FFontWatch->WindowChanges() : 0;
    if (force || !FFontWatch || !FOpenFormsFound || windowChanges != FOpenFormsAt) {
        const std::vector<QWidget*> open = OpenForms();
        const auto closed = [&open](const auto& entry) {
            return std::find(open.begin(), open.end(), entry.first) == open.end();
        };
        // A window placed inside another one is no longer top-level and loses its records here; if
        // it comes back it is handled as a new one.
        std::erase_if(FForms, closed);
        std::erase_if(FFormFonts, closed);
        FOpenForms.assign(open.begin(), open.end());
        FOpenFormsFound = true;
        // Stores the value read before the search, so a widget made during the search leads to
        // another one next time.
        FOpenFormsAt = windowChanges;
    }
    // Walks a copy, since work on a form could lead back here and refill the list; the guarded
    // pointers pass over forms destroyed on the way.
    const std::vector<QPointer<QWidget>> forms = FOpenForms;
    for (const QPointer<QWidget>& form : forms)
        if (form) ApplyForm(form.data(), force);
}

std::string TAppTextLocalizer::ScopeForForm(const QWidget* form) const
{
    using namespace form_localizer_cpp;
    if (form == nullptr) return {};
    auto it = FForms.find(form);
    // The recorded scope goes first because the caption may have been translated since it was
    // derived.
    return it != FForms.end() ? it->second.Scope : BuildFormScope(form);
}

std::vector<std::string> TAppTextLocalizer::ColumnKeys(const QTreeWidget* listView) const
{
    using namespace form_localizer_cpp;
    auto it = FListViewColumnKeys.find(listView);
    // Recorded keys hold while the number of columns stays the same, even if the captions now read
    // differently.
    if (it != FListViewColumnKeys.end() && static_cast<int>(it->second.size()) == listView->columnCount())
        return it->second;
    std::vector<std::string> keys;
    const QTreeWidgetItem* header = listView->headerItem();
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    for (int i = 0; i < listView->columnCount(); ++i) {
        const std::string caption = header->text(i).toStdString();
        // The key depends on the caption alone and not on the form, so columns with the same
        // caption share one text across lists.
        std::string key = ColumnCaptionKey(caption);
        // A column captioned in the chosen language keeps the key of its built-in caption.
        if (catalog && catalog->GetDefaultText(key).empty())
            for (const std::string& builtIn : catalog->DefaultsShownAs(caption))
                if (!catalog->GetDefaultText(ColumnCaptionKey(builtIn)).empty()) {
                    key = ColumnCaptionKey(builtIn);
                    break;
                }
        keys.push_back(std::move(key));
    }
    return keys;
}

void TAppTextLocalizer::LocalizeListViewColumns(QTreeWidget* listView)
{
    using namespace form_localizer_cpp;
    if (listView == nullptr) return;
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    QTreeWidgetItem* header = listView->headerItem();
    auto it = FListViewColumnKeys.find(listView);
    if (it == FListViewColumnKeys.end() || static_cast<int>(it->second.size()) != listView->columnCount()) {
        // A list that only changed its column count has a record and its handler already; a new
        // one gets the handler that erases its keys.
        if (it == FListViewColumnKeys.end())
            GuardedConnect(listView, &QObject::destroyed, FObserver.data(),
                             [this, listView] { ForgetListView(listView); });
        // The record is missing or of another length at this point, so ColumnKeys derives the keys
        // afresh from the captions. This has to precede the loop that overwrites them.
        std::vector<std::string> keys = ColumnKeys(listView);
        for (int i = 0; i < listView->columnCount(); ++i)
            catalog->Text(keys[static_cast<std::size_t>(i)], header->text(i).toStdString());
        it = FListViewColumnKeys.insert_or_assign(listView, std::move(keys)).first;
    }
    const QSignalBlocker blocker(listView);
    for (int i = 0; i < listView->columnCount(); ++i) {
        const QString text = ToQString(catalog->GetEffectiveText(it->second[static_cast<std::size_t>(i)]));
        if (header->text(i) != text) header->setText(i, text);
    }
}

// Reports keys with the texts shown now and changes neither the form nor the records. Slots
// without a text are left out, while column captions are listed even when empty.
std::vector<TFormTextEntry> TAppTextLocalizer::FormTextEntries(QWidget* form) const
{
    using namespace form_localizer_cpp;
    std::vector<TFormTextEntry> entries;
    if (form == nullptr || IsSkipped(form)) return entries;
    for (const TSlot& slot : Slots(form, ScopeForForm(form)))
        if (slot.HasText()) entries.push_back({slot.Key, slot.Text.toStdString()});
    for (QObject* component : OwnedComponents(form)) {
        auto* list = qobject_cast<QTreeWidget*>(component);
        if (list == nullptr || IsSkipped(list)) continue;
        const std::vector<std::string> keys = ColumnKeys(list);
        for (int i = 0; i < list->columnCount(); ++i)
            entries.push_back({keys[static_cast<std::size_t>(i)], list->headerItem()->text(i).toStdString()});
    }
    return entries;
}

// Runs while the form is being destroyed, so the pointer serves as a map key only and must not be
// followed.
void TAppTextLocalizer::ForgetLocalizedForm(const QWidget* form)
{
    FForms.erase(form);
    FFormFonts.erase(form);
}

void TAppTextLocalizer::ForgetListView(const QTreeWidget* listView) { FListViewColumnKeys.erase(listView); }

TAppTextLocalizer& AppTextLocalizerInstance()
{
    using namespace form_localizer_cpp;
    (void)AppTextCatalogInstance();
    if (!Instance()) Instance() = std::make_unique<TAppTextLocalizer>();
    return *Instance();
}

// Ends the idle pass and drops the recorded scopes and keys; a later call through
// AppTextLocalizerInstance starts with a new localizer.
void FreeAppTextLocalizer() { form_localizer_cpp::Instance().reset(); }

void LocalizeForm(QWidget* form, bool force) { AppTextLocalizerInstance().ApplyForm(form, force); }

void LocalizeOpenForms(bool force) { AppTextLocalizerInstance().ApplyOpenForms(force); }

void LocalizeListView(QTreeWidget* listView) { AppTextLocalizerInstance().LocalizeListViewColumns(listView); }

std::string AppTextScopeForForm(const QWidget* form) { return AppTextLocalizerInstance().ScopeForForm(form); }

std::vector<TFormTextEntry> FormTextEntries(QWidget* form) { return AppTextLocalizerInstance().FormTextEntries(form); }

// Reverses the key building. In a form with scope "form_sort_order" the key
// "ui.form_sort_order.tlabel_2.caption" leaves "tlabel_2.caption", whose part "tlabel_2" is
// compared with each component's key name. The property after the dot is not checked.
QObject* FindComponentForTextKey(QWidget* form, std::string_view key)
{
    using namespace form_localizer_cpp;
    if (form == nullptr) return nullptr;
    const QString prefix = ToQString("ui." + AppTextScopeForForm(form) + ".");
    const QString text = ToQString(key);
    if (!text.startsWith(prefix, Qt::CaseInsensitive)) return nullptr;
    const QString rest = text.mid(prefix.size());
    const qsizetype dot = rest.indexOf(u'.');
    // A dot at 0 means an empty part and -1 means that no property follows; neither names a
    // component.
    if (dot < 1) return nullptr;
    const QString part = rest.left(dot);
    // These parts stand for the window itself and are tested first, so a component with such a
    // name is not found by its key.
    if (part.compare(u"form", Qt::CaseInsensitive) == 0 || part.compare(u"developer_edit", Qt::CaseInsensitive) == 0)
        return form;
    const std::vector<QObject*> components = OwnedComponents(form);
    for (int index = 0; index < static_cast<int>(components.size()); ++index) {
        QObject* component = components[static_cast<std::size_t>(index)];
        if (ToQString(ComponentKeyName(component, index)).compare(part, Qt::CaseInsensitive) == 0) return component;
    }
    return nullptr;
}

QObject* ExcludeFromLocalization(QObject* control)
{
    using namespace form_localizer_cpp;
    // The mark is the component's Tag, so it replaces a tag set earlier, and setting another tag
    // afterwards undoes the exclusion.
    SetComponentTag(control, LocalizationSkipTag);
    return control;
}

void SetAppTextsChangedHandler(std::function<void()> handler) 
{
    form_localizer_cpp::TextsChangedHandler() = std::move(handler);
}

void NotifyAppTextsChanged()
{
    using namespace form_localizer_cpp;
    // The forms go first, so the handler runs when they already show the new texts. Force is
    // needed because an ordinary pass leaves out texts without an override.
    LocalizeOpenForms(true);
    if (TextsChangedHandler()) TextsChangedHandler()();
}

void SetFormShownHook(std::function<void(QWidget*)> hook) 
{
    // One hook is kept: a second call replaces it, and an empty function removes it.
    form_localizer_cpp::FormShownHook() = std::move(hook);
}

void RunFormShownHooks(QWidget* form)
{
    using namespace form_localizer_cpp;
    // The texts are final now: controls at fixed places make room for them where they can.
    WidenControlsToTheirTexts(form);
    // Follows the widening, which can change the room that the form needs. A widget inside another
    // one has no place of its own on the screen.
    if (form != nullptr && form->isWindow()) FitToScreenWhenShown(*form);
    if (FormShownHook()) FormShownHook()(form);
    AttachShortcutCloseController(form);
}

TModalResult ShowModalLocalized(QDialog* form)
{
    using namespace form_localizer_cpp;
    // Precedes the hooks because they fit the controls to the texts. ExecModal comes last, as it
    // returns only when the dialog has closed.
    LocalizeForm(form, true);
    RunFormShownHooks(form);
    return ExecModal(*form);
}

void ShowLocalized(QWidget* form)
{
    using namespace form_localizer_cpp;
    LocalizeForm(form, true);
    RunFormShownHooks(form);
    // Shown last, so the window first appears with its texts and control sizes in place.
    form->show();
}

} // namespace orvik
