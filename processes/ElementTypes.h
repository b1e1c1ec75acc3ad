#pragma once

// Element type codes of PLAN_ELEMENT.ELEMENT_TYPE and PROCESS_ELEMENT.ELEMENT_TYPE.
namespace ElementTypes {
enum : int {
    TypeMission = 1,
    TypeConsider = 2,
    TypeAgree = 3,
    TypeSignature = 4,
    TypeRegistration = 5,
    TypeExamination = 6,
    TypeExecution = 7,
    TypeArchive = 8
};
} // namespace ElementTypes
