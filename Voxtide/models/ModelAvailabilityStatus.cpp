/*
 * Gives each availability case its log name.
 */
#include "Voxtide/models/ModelAvailabilityStatus.h"

QString caseName(ModelAvailabilityStatus status)
{
    switch (status) {
    case ModelAvailabilityStatus::bundled:
        return "bundled";
    case ModelAvailabilityStatus::available:
        return "available";
    case ModelAvailabilityStatus::incomplete:
        return "incomplete";
    // needsDownload and any value outside the enum share the final return.
    case ModelAvailabilityStatus::needsDownload:
        break;
    }
    return "needsDownload";
}
