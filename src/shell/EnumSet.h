#pragma once
#include "platform/EnumSet.h"
