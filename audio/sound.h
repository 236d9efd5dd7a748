// Shared sound constants: the square roots of the sound-proofing factors 0.65, 0.2 and 0.01.
#pragma once

// Exactly the float square roots of those float values.
constexpr float soundproofing_mild = 0.80622578f;   // 0x3F4E64D0
constexpr float soundproofing_strong = 0.44721359f; // 0x3EE4F92E
constexpr float soundproofing_heavy = 0.1f;         // 0x3DCCCCCD
