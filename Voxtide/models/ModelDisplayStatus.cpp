/*
 * Builds the four display cases. Each factory fills only its own case's payload, so the other
 * fields stay empty and default equality compares only what matters.
 */
#include "Voxtide/models/ModelDisplayStatus.h"

#include <utility>

ModelDisplayStatus ModelDisplayStatus::downloading(std::optional<double> progress, QString detail)
{
    ModelDisplayStatus status(Case::downloading);
    status.progress_ = progress;
    status.detail_ = std::move(detail);
    return status;
}

ModelDisplayStatus ModelDisplayStatus::error(QString text)
{
    ModelDisplayStatus status(Case::error);
    status.errorText_ = std::move(text);
    return status;
}

ModelDisplayStatus ModelDisplayStatus::ready() { return ModelDisplayStatus(Case::ready); }

ModelDisplayStatus ModelDisplayStatus::needsDownload() { return ModelDisplayStatus(Case::needsDownload); }
