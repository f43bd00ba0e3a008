/*
 * Builds the text of the double-booking question and asks it in a yes/no box, naming the person
 * from the database.
 */
#include "studio/ScheduleConflict.h"

#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"

bool ConfirmScheduleConflict(CDatabase* database, int32_t personCode, DATE dateTime)
{
    std::string name;
    // Without a database the person is named by code.
    if (database != nullptr) database->GetPersonName(name, static_cast<uint32_t>(personCode), 0);
    else name = Format("Person code %u", static_cast<uint32_t>(personCode));
    // An empty clash gives the question without the "Booked then" line; only a Yes answer returns
    // true.
    return GetResponse(ScheduleConflictQuestion(name, dateTime, std::string()), MB_YESNO) == IDYES;
}

std::string ScheduleConflictQuestion(const std::string& name, DATE dateTime, const std::string& clash)
{
    const std::string when = FormatDateTime(dateTime, "%A %B %d, %Y, %I:%M%p");
    if (clash.empty()) return Format("Apparent conflict for %s at %s.\nAllow it?", name.c_str(), when.c_str());
    return Format("Apparent conflict for %s at %s.\nBooked then: %s.\nAllow it?", name.c_str(), when.c_str(),
                  clash.c_str());
}
