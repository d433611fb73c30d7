#pragma once
// Small helpers the DLI windows' files share.
#include "shell/SettingsFile.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvik::dli_ui {

inline QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// Two upper-case hexadecimal digits.
inline std::string Hex2(std::uint8_t AValue)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", AValue);
    return text;
}

// The trimmed text as a number ("$" hexadecimal too), -1 when it is not one.
inline int ReadInteger(const QString& AText)
{
    std::int32_t value = 0;
    return TryStrToInt(AText.trimmed().toStdString(), value) ? value : -1;
}

} // namespace orvik::dli_ui
