/*
 * Implements request and reply messaging. call_async writes a ">" record with a fresh id and keeps
 * an ipc_v2_response under that id until a "<" record with the same id comes back. on_ready_read
 * splits the byte stream into records and queues commands and replies, and single-shot timers
 * drain each queue one entry at a time. A command runs its registered handler and answers with one
 * reply; a reply fills the matching response and emits its signals through queued invocations.
 * Pausing and counted holds stop commands from starting but never stop replies.
 */
#include "remote/ipc_v2.h"
#include "remote/ipc_codec.h"

#include "ks/foundation/exception.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaType>
#include <QTimer>
#include <exception>
#include <string>

namespace ks {

namespace {

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

} // namespace

ipc_v2_response::ipc_v2_response(QObject* parent) : QObject(parent)
{
    // The static local registers the type once per process, so the queued error invocation can
    // carry the enum value.
    static const int registered = qRegisterMetaType<ks::ipc_v2_response::ipc_v2_error>("ipc_v2_error");
    Q_UNUSED(registered);
}

void ipc_v2_response::mark_ready()
{
    // An aborted response emits nothing, so a reply or time-out that comes after abort stays
    // silent.
    if (aborted)
        return;
    data_ready = true;
    // Because the invocation is queued, ready and finished are emitted from the event loop, so a
    // caller that connects after call_async returns still receives them.
    QMetaObject::invokeMethod(this, "ready", Qt::QueuedConnection, Q_ARG(ks::ipc_v2_response*, this));
    QMetaObject::invokeMethod(this, "finished", Qt::QueuedConnection);
}

void ipc_v2_response::mark_error(ipc_v2_error e)
{
    if (aborted)
        return;
    data_ready = false;
    QMetaObject::invokeMethod(this, "error", Qt::QueuedConnection, Q_ARG(ks::ipc_v2_response::ipc_v2_error, e));
    QMetaObject::invokeMethod(this, "finished", Qt::QueuedConnection);
}

bool ipc_v2_response::is_ready() const
{
    return data_ready && !aborted;
}

QVariant ipc_v2_response::get_data() const
{
    return data;
}

bool ipc_v2_response::await(int timeout_ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(timeout_ms);
    // Each pass handles pending events for at most 10 ms and then checks whether a reply has set
    // data_ready; user input stays queued meanwhile.
    while (timer.remainingTime() > 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (data_ready) {
            timer.stop();
            return !aborted;
        }
        if (aborted)
            return false;
    }
    if (data_ready && !aborted)
        return true;
    // On time-out, error and finished are queued unless the response was already aborted.
    mark_error(Timeout);
    return false;
}

void ipc_v2_response::abort()
{
    aborted = true;
}

ipc_v2::ipc_v2(QObject* parent) : QObject(parent)
{
    stream.setVersion(ipc_codec::stream_version);
    stream.setByteOrder(QDataStream::BigEndian);
}

ipc_v2::~ipc_v2() = default;

void ipc_v2::register_command(const QString& command, std::function<QVariant(const QVariantMap&)> handler)
{
    handlers.insert(command, std::move(handler));
}

void ipc_v2::register_void_command(const QString& command, std::function<void(const QVariantMap&)> handler)
{
    handlers.insert(command, [handler](const QVariantMap& args) {
        handler(args); // throws std::bad_function_call when empty
        return QVariant();
    });
}

void ipc_v2::pause_command_queue()
{
    paused = true;
}

void ipc_v2::resume_command_queue()
{
    paused = false;
    QTimer::singleShot(0, this, &ipc_v2::execute_next_call);
}

void ipc_v2::hold_command_queue()
{
    ++holds;
}

void ipc_v2::release_command_queue()
{
    // The holds > 0 test keeps an unmatched release from going negative; only the last release of
    // an unpaused queue restarts execution.
    if (holds > 0 && --holds == 0 && !paused)
        QTimer::singleShot(0, this, &ipc_v2::execute_next_call);
}

quint16 ipc_v2::name_to_port(const QString& endpoint)
{
    quint16 sum = 0;
    // Example: "ab" sums 97 + 98 = 195 and maps to port 1220. UTF-8 bytes above 0x7F count as
    // negative, and the sum wraps modulo 65536.
    for (char c : endpoint.toUtf8())
        sum = quint16(sum + static_cast<signed char>(c));
    // A sum of 64511 or more wraps to 0..1024, so with the 1025 offset the port always lies in
    // 1025..65535.
    if (sum >= 64511)
        sum -= 64511;
    return quint16(sum + 1025);
}

void ipc_v2::refuse_peer(QAbstractSocket* socket)
{
    socket->abort();
}

void ipc_v2::on_ready_read(QAbstractSocket* socket)
{
    if (!socket)
        return;
    inbox.append(socket->readAll());

    // The whole batch is checked before anything is queued: a peer that breaks the format
    // is refused and none of what it sent in that read runs.
    QList<queued_command> commands;
    QList<queued_reply> replies;
    qint64 used = 0;
    for (;;) {
        QByteArray rest = QByteArray::fromRawData(inbox.constData() + used, int(inbox.size() - used));
        ipc_codec::record rec;
        qint64 consumed = 0;
        QString reason;
        ipc_codec::status st = ipc_codec::take_record(rest, rec, consumed, &reason);
        if (st == ipc_codec::status::Ok) {
            // Any kind other than ">" is handled as a reply.
            if (rec.kind == QLatin1String(">")) {
                QString name;
                QVariant args;
                st = ipc_codec::decode_command_payload(rec.payload, name, args, &reason);
                // A payload that ends before its name or arguments is still queued, with an empty
                // name or an empty map.
                if (st == ipc_codec::status::Ok)
                    commands.append({name, rec.id, args.toMap()});
            } else {
                QVariant data;
                st = ipc_codec::decode_variant_payload(rec.payload, data, &reason);
                if (st == ipc_codec::status::Ok)
                    replies.append({rec.id, data});
            }
        }
        // Corrupt from either the record framing or the payload decode leads here.
        if (st == ipc_codec::status::Corrupt) {
            qWarning("%s: Refusing peer %s:%d: %s.", utf8(endpoint_name()).constData(),
                     utf8(socket->peerAddress().toString()).constData(), socket->peerPort(), utf8(reason).constData());
            inbox.clear();
            refuse_peer(socket);
            return;
        }
        // A partial trailing record stays in inbox for the next read, because the remove below
        // keeps everything past used.
        if (st == ipc_codec::status::Incomplete)
            break;
        used += consumed;
    }
    inbox.remove(0, int(used));

    for (const queued_command& c : commands) {
        command_queue.append(c);
        // While paused, no run is posted and resume_command_queue posts one later. A held queue
        // still gets a timer, which returns at once, and release_command_queue posts another.
        if (!paused)
            QTimer::singleShot(0, this, &ipc_v2::execute_next_call);
    }
    for (const queued_reply& r : replies) {
        reply_queue.append(r);
        // Replies are never paused or held.
        QTimer::singleShot(0, this, &ipc_v2::execute_next_reply);
    }
}

void ipc_v2::execute_next_call()
{
    if (executing_call || command_queue.isEmpty() || paused || holds > 0)
        return;
    executing_call = true;
    const queued_command c = command_queue.takeFirst();
    const QByteArray endpoint = utf8(endpoint_name());
    auto handler = handlers.constFind(c.command);
    QVariant result;
    // An unknown command still gets a reply below, carrying an invalid QVariant, which keeps one
    // reply per command.
    if (handler == handlers.constEnd()) {
        qDebug("%s: No handler registered for command '%s' (%d) .", endpoint.constData(), utf8(c.command).constData(), c.id);
    } else {
        if (verbose)
            qDebug("%s: Executing handler for command '%s' (%d).", endpoint.constData(), utf8(c.command).constData(), c.id);
        QElapsedTimer clock;
        clock.start();
        try {
            result = (*handler)(c.args);
        } catch (...) {
            // A failing handler must not take the queue down: the peer still gets its one reply.
            qWarning("%s: Handler for command '%s' (%d) failed: %s", endpoint.constData(), utf8(c.command).constData(), c.id,
                     QString::fromStdString(ks::failure_text(std::current_exception())).trimmed().toUtf8().constData());
            result = QVariant();
        }
        if (verbose)
            qDebug("%s: Handler call for command '%s' (%d) took %dms.", endpoint.constData(), utf8(c.command).constData(), c.id,
                   int(clock.elapsed()));
    }
    send_reply(c.id, result, c.command);
    // One pass lets what the handler posted run; a call of ours that fires meanwhile returns
    // at once and the re-scheduling below picks the queue up again.
    QCoreApplication::processEvents();
    executing_call = false;
    // Further commands continue 5 ms later from a new timer, so a pause or hold set by a handler
    // takes effect before the next command starts.
    if (!command_queue.isEmpty() && !paused && holds == 0)
        QTimer::singleShot(5, this, &ipc_v2::execute_next_call);
}

void ipc_v2::send_reply(int id, const QVariant& result, const QString& command)
{
    QByteArray record = ipc_codec::encode_record(QStringLiteral("<"), id, ipc_codec::encode_variant(result));
    qDebug("%s: Sending reply for command '%s' (%d).", utf8(endpoint_name()).constData(), utf8(command).constData(), id);
    send_data(record);
}

void ipc_v2::execute_next_reply()
{
    if (executing_reply || reply_queue.isEmpty()) {
        qDebug("%s Returning. executing_reply=%d, reply_queue.isEmpty()=%d", Q_FUNC_INFO, int(executing_reply),
               int(reply_queue.isEmpty()));
        return;
    }
    executing_reply = true;
    const queued_reply r = reply_queue.takeFirst();
    process_reply(r.id, r.data);
    executing_reply = false;
    if (!reply_queue.isEmpty())
        QTimer::singleShot(5, this, &ipc_v2::execute_next_reply);
}

void ipc_v2::process_reply(int id, const QVariant& data)
{
    // Ids without a pending response, including ones that call_sync gave up on after a time-out,
    // are dropped.
    auto it = pending_responses.find(id);
    if (it == pending_responses.end())
        return;
    ipc_v2_response* response = it.value();
    pending_responses.erase(it);
    if (!response)
        return;
    qDebug("%s: Received reply for command '%s' (%d, took %lld ms)", utf8(endpoint_name()).constData(),
           utf8(response->command).constData(), id, QDateTime::currentMSecsSinceEpoch() - response->sent_ms);
    response->data = data;
    response->mark_ready();
}

ipc_v2_response* ipc_v2::call_async(const QString& command, const QVariantMap& args)
{
    auto* response = new ipc_v2_response(this);
    response->id = next_id++;
    response->sent_ms = QDateTime::currentMSecsSinceEpoch();
    response->command = command;
    qDebug("%s: Sending command '%s' (%d)", utf8(endpoint_name()).constData(), utf8(command).constData(), response->id);
    send_data(ipc_codec::encode_record(QStringLiteral(">"), response->id, ipc_codec::encode_command_payload(command, args)));
    // The entry is added after send_data. A reply is handled only from a later timer through
    // reply_queue, so it still finds the entry.
    pending_responses.insert(response->id, response);
    return response;
}

void ipc_v2::call_async_void(const QString& command, const QVariantMap& args)
{
    ipc_v2_response* response = call_async(command, args);
    // The response deletes itself once finished is emitted.
    connect(response, &ipc_v2_response::finished, response, &QObject::deleteLater);
}

QVariant ipc_v2::call_sync(const QString& command, const QVariantMap& args, int timeout_ms)
{
    ipc_v2_response* response = call_async(command, args);
    QVariant result;
    if (response->await(timeout_ms)) {
        result = response->data;
    } else {
        pending_responses.remove(response->id);
        // Removing the entry and setting aborted make a late reply find nothing, and deleteLater
        // below frees the response in both cases.
        response->aborted = true;
        qDebug("%s: Command '%s' (%d) timed out after %dms", utf8(endpoint_name()).constData(), utf8(command).constData(),
               response->id, timeout_ms);
    }
    response->deleteLater();
    return result;
}

} // namespace ks
