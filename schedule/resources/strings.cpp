/*
 * Turns a numeric id into a fixed text. LoadString first compares the id with the few single
 * strings, then searches a table of month names in which each language has its own base number. An
 * id that fits neither gives an empty view. The views refer to string literals, so they stay valid
 * for the whole run and the caller frees nothing.
 */
#include "schedule/resources/strings.h"

#include <array>

namespace schedule::resources {
namespace {

// One language's month names, January first; base is what its ids add to kIdMonthNames.
struct MonthTable {
    int base;
    std::array<std::string_view, 12> names;
};

// Bases lie 100 apart and each block uses only offsets 1 to 12, so no id fits two languages. A new
// language needs a base that keeps this distance.
constexpr std::array<MonthTable, 14> kMonths{{
    {100,
     {"January", "February", "March", "April", "May", "June", "July", "August", "September",
      "October", "November", "December"}},
    {200,
     {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre",
      "Octubre", "Noviembre", "Diciembre"}},
    {300,
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
      "November", "Dezember"}},
    {400,
     {"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre",
      "Octobre", "Novembre", "Décembre"}},
    {500,
     {"Tammikuu", "Helmikuu", "Maaliskuu", "Huhtikuu", "Toukokuu", "Kesäkuu", "Heiäkuu", "Elokuu",
      "Syyskuu", "Lokakuu", "Marraskuu", "Joulukuu"}},
    {600,
     {"Januari", "Februari", "Maart", "April", "Mei", "Juni", "Juli", "Augustus", "September",
      "Oktober", "November", "December"}},
    {700,
     {"Januar", "Februar", "Marts", "April", "Mai", "Juni", "Juli", "August", "September",
      "Oktober", "November", "December"}},
    {800,
     {"Januari", "Februari", "Mars", "April", "Maj", "Juni", "Juli", "Augusti", "September",
      "Oktober", "November", "December"}},
    {900,
     {"Janúar", "Február", "Marec", "April", "Maj", "Jún", "Júl", "August", "September", "Október",
      "November", "December"}},
    {1000,
     {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro",
      "Octobro", "Novembro", "Dezembro"}},
    {1100,
     {"Januar", "Februar", "Mars", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
      "November", "Desember"}},
    {1200,
     {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugro", "Luglio", "Agosto", "Settembre",
      "Ottobre", "Novembre", "Dicembre"}},
    {1300,
     {"Janúar", "Febrúar", "Mars", "April", "Mai", "Júni", "Júli", "Ágúst", "September", "Október",
      "Nóvember", "Desember"}},
    {1400,
     {"Január", "Február", "Márclus", "Április", "Május", "Június", "Július", "Augusztus",
      "Szeptember", "Október", "November", "December"}},
}};

}  // namespace

std::string_view LoadString(int id) {
    switch (id) {
        case kIdVersion:
            return "4.0";
        case kIdProgramName:
            return "Schedule";
        case kIdStartEndMessage:
            return "Start time must be earlier than end time.";
        case kIdStartEndCaption:
            return "";
        default:
            break;
    }
    for (const auto& table : kMonths) {
        // Id 10203 gives 103 against base 100, which is out of range, then 3 against base 200,
        // which is "Marzo". Ids below a block give negative numbers and fail the same test.
        const int month = id - kIdMonthNames - table.base;
        // Months count from 1 and the array from 0. Id 10100 gives month 0 and matches nothing.
        if (month >= 1 && month <= 12) return table.names[static_cast<std::size_t>(month - 1)];
    }
    return {};
}

}  // namespace schedule::resources
