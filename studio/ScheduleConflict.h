#pragma once
// The question asked once per apparent double booking of a person.

#include <cstdint>
#include <string>

#include "common/DateTime.h"

class CDatabase;

// Asks "Apparent conflict for <name> at <date>.\nAllow it?"; true when the user answers Yes.
bool ConfirmScheduleConflict(CDatabase* database, int32_t personCode, DATE dateTime);
// The question for `name` (a person or a room) at the moment; with `clash` (the lesson booked
// then) a line "Booked then: <clash>." before "Allow it?".
std::string ScheduleConflictQuestion(const std::string& name, DATE dateTime, const std::string& clash);
