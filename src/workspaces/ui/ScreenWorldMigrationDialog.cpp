/*
 * Builds the map-split options form and runs it until its entries pass two checks or the user
 * gives up. The builder gives each edit an object name and the runner finds the edits again by
 * those same strings, so a name changed on one side alone makes the lookup return null on the
 * other. The entries are gathered in a local value, and the caller's options are written only
 * after acceptance.
 */
#include "workspaces/ui/ScreenWorldMigrationDialog.h"

#include "platform/AppText.h"
#include "workspaces/ScreenWindowRules.h"
#include "workspaces/ui/DialogRows.h"

#include <QDialog>
#include <QLineEdit>

namespace orvik {

std::unique_ptr<QDialog> CreateScreenWorldMigrationDialog(QWidget* AOwner,
                                                          const TScreenWorldMigrationOptions& ADefaults)
{
    // The localiser keys every text by the caption, so the texts here are the defaults.
    TDialogRows rows(AOwner, "ScreenWorldMigrationDialog", "Podziel mape na ekrany", {400, 150, 220});
    rows.AddLabel("WidthLabel", "Szerokosc ekranu:");
    rows.AddNumberEdit("WidthEdit", ADefaults.ScreenWidthChars, 1, ScreenWorldMigrationMaxChars);
    rows.NextRow();
    rows.AddLabel("HeightLabel", "Wysokosc ekranu:");
    rows.AddNumberEdit("HeightEdit", ADefaults.ScreenHeightChars, 1, ScreenWorldMigrationMaxChars);
    rows.NextRow();
    rows.AddLabel("PrefixLabel", "Nazwy ekranow:");
    rows.AddEdit("PrefixEdit", ADefaults.ScreenNamePrefix);
    rows.NextRow();
    rows.AddLabel("MapNameLabel", "Nazwa mapy swiata:");
    rows.AddEdit("MapNameEdit", ADefaults.WorldMapName);
    rows.NextRow();
    rows.Finish("Dalej");
    // The button lookup below is used unchecked, so it relies on Finish() having made a child
    // named "OkButton". From here on the accept button can be found only as "PreviewButton".
    std::unique_ptr<QDialog> form = rows.Release();
    // This dialog names its buttons as the rest of its controls are keyed.
    form->findChild<QWidget*>(QStringLiteral("OkButton"))->setObjectName(QStringLiteral("PreviewButton"));
    return form;
}

bool ShowScreenWorldMigrationDialog(QWidget* AOwner, const TScreenWorldMigrationOptions& ADefaults,
                                    TScreenWorldMigrationOptions& AOptions,
                                    const TDialogAcceptCheck<TScreenWorldMigrationOptions>& ACheck)
{
    std::unique_ptr<QDialog> form = CreateScreenWorldMigrationDialog(AOwner, ADefaults);
    const auto edit = [&form](const char* AName) { return form->findChild<QLineEdit*>(QString::fromLatin1(AName)); };
    TScreenWorldMigrationOptions options;
    const bool accepted = RunValidatedDialog(form.get(), [&](std::string& AError) {
        const int width = ReadDialogInteger(edit("WidthEdit")->text().toStdString(), 0);
        const int height = ReadDialogInteger(edit("HeightEdit")->text().toStdString(), 0);
        const std::string prefix = EditText(edit("PrefixEdit"));
        const std::string name = EditText(edit("MapNameEdit"));
        const bool valid = ValidateScreenWorldMigrationEntries(width, height, prefix, name, AError);
        // The sizes stay plain ints until the rules have passed them. Narrowed earlier, a typed
        // 70000 would wrap to 4464 in 16 bits and be judged as that.
        if (valid) options = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), prefix, name};
        // The owner's check (the split's plan) after the dialog's own rules; a screen size that
        // fits, where it finds one, replaces the one typed.
        std::optional<TScreenWorldMigrationOptions> proposal;
        // A refusal with a proposal rewrites only the two size edits; the typed names stay.
        // Returning false then leaves the accepting to another press, with the new size already
        // visible.
        if (AcceptedByCheck(valid, options, ACheck, AError, &proposal)) return true;
        if (proposal) {
            edit("WidthEdit")->setText(QString::number(proposal->ScreenWidthChars));
            edit("HeightEdit")->setText(QString::number(proposal->ScreenHeightChars));
        }
        return false;
    });
    if (accepted) AOptions = options;
    return accepted;
}

} // namespace orvik
