#include "core/bds.h"
