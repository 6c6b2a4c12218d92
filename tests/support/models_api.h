#pragma once

#include "support/loopback_http_server.h"

#include <QList>
#include <QPair>
#include <QString>

// The Models API (GET /v1/models) as the loopback server plays it: a list of
// model ids with their creation dates, newest first as the service sends them.
class ModelsApi
{
public:
    using Entry = QPair<QString, QString>; // id, created_at (RFC 3339, may be empty)

    // The current line-up the tests assume unless they give their own.
    static QList<Entry> currentModels();
    static LoopbackHttpServer::Response list(const QList<Entry> &models);
    static void serve(LoopbackHttpServer &server, const QList<Entry> &models = currentModels());
};
