#pragma once
// The form localiser: replaces the texts that a window built in code was given (captions, hints,
// titles, filters, combo-box items, list columns) by the catalogue's texts, and registers the
// window's own texts as the defaults of their keys, so every visible text can be translated or
// overridden. Keys: "ui." scope "." component "." property, the scope made of the window's class
// name and first caption, the component part of its object name (or class name and index among
// the window's owned components, FormComponents.h). Main thread only.
#include "platform/ModalResult.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QObject;
class QTreeWidget;
class QWidget;

namespace orvik {

// Trimmed, lower-cased, letters and decimal digits of any script kept, each run of anything else
// one "_", no "_" at either end; "unnamed" when nothing is left. "Nowy ekran Atari" -> nowy_ekran_atari.
std::string SanitizeKeyPart(std::string_view text);
// tmainform for the main window; "form_" and the caption for a plain TForm; else class "_" caption.
std::string BuildFormScope(const QWidget* form);
// The sanitised object name, else the sanitised class name, "_" and the index among the owned components.
std::string ComponentKeyName(const QObject* component, int index);
// Whether the widget is a window of the program (not a menu, tooltip or list drop-down).
bool IsForm(const QObject* object);
// The application's windows, shown or not.
std::vector<QWidget*> OpenForms();

// One text of a window: its key and the text the control shows now.
struct TFormTextEntry {
    std::string Key;
    std::string Text;
    bool operator==(const TFormTextEntry&) const = default;
};

struct TLocalizedFormState {
    std::string Scope;
    int ComponentCount = 0; // owned components at the last localisation
    int Revision = 0;       // the catalogue's revision then
};

// What a window's widgets were last given the application font with.
struct TLocalizedFormFont {
    std::string FontName;
    int ComponentCount = 0;
    int Revision = 0;
    std::uint64_t WidgetChanges = 0; // TWidgetFontWatch's count after that walk
    bool operator==(const TLocalizedFormFont&) const = default;
};

class TWidgetFontWatch;

class TAppTextLocalizer {
public:
    TAppTextLocalizer();
    ~TAppTextLocalizer();
    TAppTextLocalizer(const TAppTextLocalizer&) = delete;
    TAppTextLocalizer& operator=(const TAppTextLocalizer&) = delete;

    // Without force only texts that the user overrode are put on the controls (defaults are still
    // registered), and a window that has not changed since its last pass is not walked again.
    // Program-set texts never reach the controls' change signals.
    void ApplyForm(QWidget* form, bool force);
    // Forgets windows that are gone, then ApplyForm for every window.
    void ApplyOpenForms(bool force);
    // The kept scope, else one computed now (and not kept); empty for no window.
    std::string ScopeForForm(const QWidget* form) const;
    // Column keys are taken from the captions at the first call (and again when the column count
    // changes); the columns then show the keys' texts, whatever the force.
    void LocalizeListViewColumns(QTreeWidget* listView);
    // What ApplyForm would register for the window, read without changing anything.
    std::vector<TFormTextEntry> FormTextEntries(QWidget* form) const;

private:
    struct TSlot;
    std::vector<TSlot> Slots(QWidget* form, const std::string& scope) const;
    std::vector<std::string> ColumnKeys(const QTreeWidget* listView) const;
    void ForgetLocalizedForm(const QWidget* form);
    void ApplyFormFont(QWidget* form, bool force, TLocalizedFormFont now);
    void ForgetListView(const QTreeWidget* listView);

    std::map<const QWidget*, TLocalizedFormState> FForms;
    std::map<const QWidget*, TLocalizedFormFont> FFormFonts;
    std::map<const QTreeWidget*, std::vector<std::string>> FListViewColumnKeys;
    // Receiver of the windows' and lists' destruction notices; gone with the localiser.
    QPointer<QObject> FObserver;
    // The idle pass's trigger.
    QPointer<QObject> FEvents;
    // Tells the idle pass when some window may hold a widget out of the application font, and when
    // the windows may be others.
    QPointer<TWidgetFontWatch> FFontWatch;
    // The windows the last search found, and the watch's window count then.
    std::vector<QPointer<QWidget>> FOpenForms;
    bool FOpenFormsFound = false;
    std::uint64_t FOpenFormsAt = 0;
};

// The localiser singleton (created with the catalogue when either is missing) and freeing it; free
// it before the catalogue (FreeAppTexts).
TAppTextLocalizer& AppTextLocalizerInstance();
void FreeAppTextLocalizer();

void LocalizeForm(QWidget* form, bool force);
void LocalizeOpenForms(bool force);
void LocalizeListView(QTreeWidget* listView);
std::string AppTextScopeForForm(const QWidget* form);
std::vector<TFormTextEntry> FormTextEntries(QWidget* form);
// The component a "ui." key of the window names; the window itself for the parts "form" and
// "developer_edit"; nothing for a key of another scope.
QObject* FindComponentForTextKey(QWidget* form, std::string_view key);
// Gives the control the Tag that the localiser leaves alone.
QObject* ExcludeFromLocalization(QObject* control);

// Called after texts changed (the main window sets one); an empty function clears it.
void SetAppTextsChangedHandler(std::function<void()> handler);
// Every window shows the current texts again (with force), then the handler runs.
void NotifyAppTextsChanged();

// Runs for every window shown through the two calls below (the title-bar buttons set one).
void SetFormShownHook(std::function<void(QWidget*)> hook);
void RunFormShownHooks(QWidget* form);

// How every window built in code is shown: localised with force, the shown hooks run, then shown.
TModalResult ShowModalLocalized(QDialog* form);
void ShowLocalized(QWidget* form);

} // namespace orvik
