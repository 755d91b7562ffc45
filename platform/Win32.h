#pragma once
// Everything of the platform layer's host-system interface in one include.

#include "platform/Display.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Styles.h"
#include "platform/Threads.h"
#include "platform/Types.h"
#include "platform/User.h"
