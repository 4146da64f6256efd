// Whether anyone can see the windows that this program makes.
#pragma once

// False in a window station that is not shown (a service's), and where the screen cannot be read, which is what Wine's
// null graphics driver gives: it makes windows that no screen shows.
bool HasDisplay();
