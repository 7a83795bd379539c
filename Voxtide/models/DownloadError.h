#pragma once

#include <QString>
#include <utility>

// Why a download or an extraction failed. The settings view shows localizedDescription.
struct DownloadError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    // The manager's own failures.
    static constexpr const char* managerDomain = "ModelManager";
    static constexpr int managerCode = -1;
    // A server's refusal; the code is the HTTP status.
    static constexpr const char* serverDomain = "ModelDownloadError";
    // A transfer failure of the network layer; the code is its error number.
    static constexpr const char* networkDomain = "QNetworkReply";
    // A transfer stopped by a cancel: not a failure.
    static constexpr int cancelledCode = -999;

    static DownloadError manager(QString description) { return {managerDomain, managerCode, std::move(description)}; }
};
