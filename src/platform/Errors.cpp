/*
 * Looks errno values up in the standard generic category.
 */
#include "platform/Errors.h"

#include <system_error>

namespace orvik {

std::string SystemErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

} // namespace orvik
