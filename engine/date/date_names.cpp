// The national letters and the name lists of the date function, as data.
#include "engine/date/date_names.h"

namespace orvane::date {

// Each row pairs a letter with the separator that styles 7 and 9 put between the digit pairs and a
// column index into the name tables; A and B both use English names and differ only in the
// separator, so style 7 gives 09/01/88 under A and 09.01.88 under B.
const Nation kNations[kNationCount] = {
    // letter separator language
    {'A', '/', 0},  // English
    {'B', '.', 0},  // English
    {'D', '.', 1},  // German
    {'E', '.', 2},  // Spanish
    {'F', '.', 3},  // French
    {'I', '.', 4},  // Italian
};

// Widths of the lists: English 9, German 9, Spanish 10, French 9, Italian 9.
const PaddedName kLongMonthNames[kMonthCount][kLanguageCount] = {
    // English          German            Spanish            French            Italian
    {{"January", 2},   {"Januar", 3},    {"enero", 5},      {"janvier", 2},   {"gennaio", 2}},
    {{"February", 1},  {"Februar", 2},   {"febrero", 3},    {"fevrier", 2},   {"febbraio", 1}},
    {{"March", 4},     {"Marz", 5},      {"marzo", 5},      {"mars", 5},      {"marzo", 4}},
    {{"April", 4},     {"April", 4},     {"abril", 5},      {"avril", 4},     {"aprile", 3}},
    {{"May", 6},       {"Mai", 6},       {"mayo", 6},       {"mai", 6},       {"maggio", 3}},
    {{"June", 5},      {"Juni", 5},      {"junio", 5},      {"juin", 5},      {"giugno", 3}},
    {{"July", 5},      {"Juli", 5},      {"julio", 5},      {"juillet", 2},   {"luglio", 3}},
    {{"August", 3},    {"August", 3},    {"agosto", 4},     {"aout", 5},      {"agosto", 3}},
    {{"September", 0}, {"Septembre", 0}, {"septiembre", 0}, {"septembre", 0}, {"settembre", 0}},
    {{"October", 2},   {"Octobre", 2},   {"octubre", 3},    {"octobre", 2},   {"octtobre", 1}},
    {{"November", 1},  {"Novembre", 1},  {"noviembre", 1},  {"novembre", 1},  {"novembre", 1}},
    {{"December", 1},  {"Decembre", 1},  {"deciembre", 1},  {"decembre", 1},  {"dicembre", 1}},
};

// Every short name has three letters, so none is padded.
const PaddedName kShortMonthNames[kMonthCount][kLanguageCount] = {
    // English   German      Spanish     French      Italian
    {{"Jan", 0}, {"Jan", 0}, {"ene", 0}, {"jan", 0}, {"gen", 0}},
    {{"Feb", 0}, {"Feb", 0}, {"feb", 0}, {"fev", 0}, {"feb", 0}},
    {{"Mar", 0}, {"Mar", 0}, {"mar", 0}, {"mar", 0}, {"mar", 0}},
    {{"Apr", 0}, {"Apr", 0}, {"abr", 0}, {"avr", 0}, {"apr", 0}},
    {{"May", 0}, {"Mai", 0}, {"may", 0}, {"mai", 0}, {"mag", 0}},
    {{"Jun", 0}, {"Jun", 0}, {"jun", 0}, {"jun", 0}, {"giu", 0}},
    {{"Jul", 0}, {"Jul", 0}, {"jul", 0}, {"jul", 0}, {"lug", 0}},
    {{"Aug", 0}, {"Aug", 0}, {"ago", 0}, {"aou", 0}, {"ago", 0}},
    {{"Sep", 0}, {"Sep", 0}, {"sep", 0}, {"sep", 0}, {"set", 0}},
    {{"Oct", 0}, {"Oct", 0}, {"oct", 0}, {"oct", 0}, {"oct", 0}},
    {{"Nov", 0}, {"Nov", 0}, {"nov", 0}, {"nov", 0}, {"nov", 0}},
    {{"Dec", 0}, {"Dec", 0}, {"dec", 0}, {"dec", 0}, {"dic", 0}},
};

// Widths of the lists: English 9, German 10, Spanish 9, French 8, Italian 8.
const PaddedName kDayNames[kDayCount][kLanguageCount] = {
    // English          German             Spanish           French           Italian
    {{"Sunday", 3},    {"Sonntag", 3},    {"domingo", 2},   {"dimanche", 0}, {"domenica", 0}},
    {{"Monday", 3},    {"Montag", 4},     {"lunes", 4},     {"lundi", 3},    {"lunedi", 2}},
    {{"Tuesday", 2},   {"Dienstag", 2},   {"martes", 3},    {"mardi", 3},    {"martedi", 1}},
    {{"Wednesday", 0}, {"Mittwoch", 2},   {"miercoles", 0}, {"mercredi", 0}, {"mercodli", 0}},
    {{"Thursday", 1},  {"Donnerstag", 0}, {"jueves", 3},    {"jeudi", 3},    {"giovedi", 1}},
    {{"Friday", 3},    {"Freitag", 3},    {"viernes", 2},   {"vendredi", 0}, {"venerdi", 1}},
    {{"Saturday", 1},  {"Samstag", 3},    {"sabado", 3},    {"samedi", 2},   {"sabato", 2}},
};

// Matches the letter exactly, with no case folding here: DecodeFormat turns a lowercase letter
// into uppercase before calling, so 'd' arrives as 'D', and DefaultFormat passes 'A', which is in
// the table.
const Nation* FindNation(char letter) {
  // Iterates by reference so the pointer returned is the address of the static table entry itself,
  // which stays valid for the whole run, not of a loop copy.
  for (const Nation& nation : kNations) {
    // The six letters are distinct, so at most one row can match and the order of the rows does
    // not change the result.
    if (nation.letter == letter) return &nation;
  }
  // Returned for any other character, such as 'C' or an unfolded 'a'; DecodeFormat reports this as
  // kBadDateFormat, and since DateParts reads nation->language directly, a format handed to
  // FormatDate must hold a non-null nation.
  return nullptr;
}

}  // namespace orvane::date
