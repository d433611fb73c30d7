/*
 * Builds text catalogue keys by joining their parts; column captions are first looked up in a
 * fixed table, and the rest get a hashed key.
 */
#include "shell/FormTextKeys.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"

namespace orvik {

std::string UiTextKey(std::string_view scope, std::string_view component, std::string_view property)
{
    std::string key = "ui.";
    // Only the property is lower-cased, so "Main", "Btn", "Caption" give "ui.Main.Btn.caption".
    // Scope and component must be spelled the same way at each use.
    key.append(scope).append(".").append(component).append(".").append(LowerAsciiText(property));
    return key;
}

std::string UiItemTextKey(std::string_view scope, std::string_view component, int index)
{
    std::string key = "ui.";
    key.append(scope).append(".").append(component).append(".item_").append(std::to_string(index));
    return key;
}

std::string ColumnCaptionKey(std::string_view caption)
{
    struct TColumnKey {
        std::string_view Caption;
        std::string_view Key;
    };
    // The captions are matched in the wording the code uses, not in a translation. Changing a
    // caption here sends the old wording to a hashed key, under which the catalogue's existing
    // text is not found.
    static constexpr TColumnKey keys[] = {
        {"Nazwa", "table.column.name"},
        {"Tryb", "table.column.mode"},
        {"Typ", "table.column.type"},
        {"Rozmiar", "table.column.size"},
        {"Uzycia", "table.column.usage"},
        {"Zajete", "table.column.occupied"},
        {"Tilesy", "table.column.tiles"},
        {"Chro.", "table.column.protected"},
        {"Nr", "table.column.number"},
        {"Grupa", "table.column.group"},
        {"Plik", "table.column.file"},
        {"Linia", "table.column.line"},
        {"Zmiany rejestrow", "table.column.register_changes"},
        {"ID", "table.column.id"},
    };
    for (const TColumnKey& k : keys)
        if (SameAsciiText(caption, k.Caption)) return std::string(k.Key);
    return HashedTextKey("table.column", caption);
}

} // namespace orvik
