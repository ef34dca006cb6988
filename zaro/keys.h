// The key table of the station log: the PC-98 key codes every mode compares.
#pragma once
#include "platform/pc98_keys.h"
