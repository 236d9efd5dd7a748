// python_screen: one Python screen of a cab, read from its "pyscreen:" entry.
#pragma once

// Being built on the cab-definition branch.
struct python_screen {
};
