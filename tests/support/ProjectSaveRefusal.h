#pragma once
// The save's refusal as a person reads it: what is past a limit (or the writer's reason) and the
// way back.
#include "model/files/ProjectFileLimits.h"

#include <cstdint>
#include <string>

namespace orvik::test {

inline std::string SaveRefusalPastLimit(TProjectFileLimit ALimit, std::int64_t ATotal, const std::string& AMore = {})
{
    return "Nie mozna zapisac projektu.\n" + ProjectFileLimitText(ALimit, ATotal) + AMore +
           "\nCofnij kroki, ktore go powiekszyly, albo usun lub zmniejsz to, co przekracza limit, i zapisz ponownie.";
}

inline std::string SaveRefusalOfRule(const std::string& AReason)
{
    return "Nie mozna zapisac projektu.\n" + AReason +
           "\nCofnij kroki, ktore do tego doprowadzily, albo usun lub popraw to, czego dotyczy blad, i zapisz "
           "ponownie.";
}

} // namespace orvik::test
