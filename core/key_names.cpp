// The key-name table, built on first use.
#include "core/key_names.h"

#include <array>
#include <utility>

namespace {

using key_row = std::pair<int, std::string_view>;

// "-" and "=" appear twice; the first insertion stands.
constexpr std::array<key_row, 92> key_rows{{
    {32, "space"},     {39, "'"},         {44, ","},          {45, "-"},        {46, "."},
    {47, "/"},         {48, "0"},         {49, "1"},          {50, "2"},        {51, "3"},
    {52, "4"},         {53, "5"},         {54, "6"},          {55, "7"},        {56, "8"},
    {57, "9"},         {59, ";"},         {61, "="},          {65, "a"},        {66, "b"},
    {67, "c"},         {68, "d"},         {69, "e"},          {70, "f"},        {71, "g"},
    {72, "h"},         {73, "i"},         {74, "j"},          {75, "k"},        {76, "l"},
    {77, "m"},         {78, "n"},         {79, "o"},          {80, "p"},        {81, "q"},
    {82, "r"},         {83, "s"},         {84, "t"},          {85, "u"},        {86, "v"},
    {87, "w"},         {88, "x"},         {89, "y"},          {90, "z"},        {91, "["},
    {92, "\\"},        {93, "]"},         {45, "-"},          {61, "="},        {256, "esc"},
    {257, "enter"},    {258, "tab"},      {259, "backspace"}, {260, "insert"},  {261, "delete"},
    {262, "right"},    {263, "left"},     {264, "down"},      {265, "up"},      {266, "page_up"},
    {267, "page_down"}, {268, "home"},    {269, "end"},       {284, "pause"},   {290, "f1"},
    {291, "f2"},       {292, "f3"},       {293, "f4"},        {294, "f5"},      {295, "f6"},
    {296, "f7"},       {297, "f8"},       {298, "f9"},        {299, "f10"},     {300, "f11"},
    {301, "f12"},      {320, "num_0"},    {321, "num_1"},     {322, "num_2"},   {323, "num_3"},
    {324, "num_4"},    {325, "num_5"},    {326, "num_6"},     {327, "num_7"},   {328, "num_8"},
    {329, "num_9"},    {330, "num_."},    {331, "num_/"},     {332, "num_*"},   {333, "num_-"},
    {334, "num_+"},    {335, "num_enter"},
}};

// Turns the constant rows into an ordered map on the first request and answers every later lookup
// from that same map. It is const once built, so the views that key_name returns into its strings
// stay valid until the program's statics are destroyed.
key_name_map build_key_names() {
    key_name_map names;
    for (auto const &[code, name] : key_rows) {
        // emplace leaves an existing entry alone, so the 92 rows give 90 entries.
        names.emplace(code, std::string(name));
    }
    return names;
}

} // namespace

key_name_map const &key_names_table() {
    // The language runs this initialiser once, even when several threads arrive together;
    // afterwards the map is only read and needs no lock.
    static key_name_map const names = build_key_names();
    return names;
}

std::string_view key_name(int binding_key) {
    auto const &names = key_names_table();
    // Binding key 0x10041 is cut to 0x41, which is 65, and finds "a". GLFW's unknown key, -1, is
    // cut to 65535 and finds nothing. find is used because a miss must not add an entry.
    auto const found = names.find(binding_key & 0xFFFF);
    return found == names.end() ? std::string_view{} : std::string_view{found->second};
}
