// " Nuevo socio": the five questions of a new member, asked inside the work panel the main loop
// has drawn, and the member appended as the last record of "socios.mto".
#include "console/console.h"
#include "members/member_commands.h"
#include "store/file_steps.h"
#include "store/record_buffers.h"

namespace merlanto {

namespace {

// Name and address have the same capacity in the record.
constexpr std::size_t kTextCapacity = decltype(MemberRecord::name)::capacity;

std::string askText(std::string_view prompt) {
    writeText(prompt);
    endLine();
    std::string answer = readText(kTextCapacity);
    skipLine();
    return answer;
}

std::int32_t askNumber(std::string_view prompt) {
    writeText(prompt);
    endLine();
    const std::int32_t answer = readNumber();
    skipLine();
    return answer;
}

}  // namespace

void enterNewMember() {
    setWindow(2, 5, 50, 17);
    // The questions follow the order of the fields in the record.
    currentMember.name.assign(askText(" Escriba el nombre completo del nuevo socio"));
    currentMember.dni = askNumber(" Escriba su D.N.I.");
    currentMember.address.assign(askText(" Escriba su direccion "));
    currentMember.phone = askNumber(" Escriba su numero de telefono");
    currentMember.code = askNumber(" Escriba el codigo de socio ");
    appendRecord(MEMBERS_FILE, currentMember);
    setWindow(1, 1, 80, 25);
}

}  // namespace merlanto
