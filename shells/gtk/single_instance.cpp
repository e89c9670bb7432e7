/*
 * Keeps one running process per user without a session bus. claimInstance takes an exclusive,
 * non-blocking flock on a lock file in a private per-user folder. The holder removes any stale
 * socket and starts a threaded socket service; it reads each connection from the same Unix user up
 * to a size cap, decodes it from JSON and passes it to the handler. A start that finds the lock
 * held connects to the socket instead, writes its encoded Handoff and answers nullptr. Destroying
 * the mailbox stops the service, removes the socket file and releases the lock.
 */
#include "shells/gtk/single_instance.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/json.h"

namespace dravna {

namespace {

constexpr gsize kMaxHandoff = 64 * 1024;
constexpr gint64 kConnectPatience = 5 * G_USEC_PER_SEC;  // the running instance may not be listening yet
// The per-read timeout on an accepted socket, so a peer that sends nothing and never closes ends
// in a read error after this long.
constexpr guint kPeerTimeoutSeconds = 5;

Error gError(const std::string& prefix, GError* error) {
    Error e = Error::msg(prefix + (error ? error->message : "неизвестная ошибка"));
    g_clear_error(&error);
    return e;
}

// $XDG_RUNTIME_DIR, else a folder of this user's own in the temporary folder.
// Another user could otherwise plant the socket and read what a start sends.
Result<std::string> instanceDir() {
    if (const char* runtime = g_getenv("XDG_RUNTIME_DIR");
        runtime && g_path_is_absolute(runtime) && g_file_test(runtime, G_FILE_TEST_IS_DIR))
        return std::string(runtime);
    const std::string dir = std::string(g_get_tmp_dir()) + "/dravna-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(errnoError(errno, dir));
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return fail(errnoError(errno, dir));
    // lstat does not follow links, so a symbolic link here fails S_ISDIR. The folder must belong
    // to this user with no group or other bits set: 0700 passes, 0755 does not.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return fail("папка " + dir + " принадлежит другому пользователю или открыта для других");
    return dir;
}

std::string encodeHandoff(const Handoff& h) {
    json::Writer w(false);
    w.beginObject();
    w.key("args");
    json::write(w, h.args);
    w.key("cwd");
    json::write(w, h.workingDir);
    w.endObject();
    return w.take();
}

// Missing or mistyped fields are skipped rather than rejected: {"args":["a",1]} gives args {"a"}
// and an empty working folder. Only text that is not a JSON object yields nullopt.
std::optional<Handoff> decodeHandoff(std::string_view text) {
    auto v = json::parse(text);
    if (!v || !v->isObject()) return std::nullopt;
    Handoff h;
    if (const json::Value* cwd = v->find("cwd"); cwd && cwd->isString()) h.workingDir = cwd->text;
    if (const json::Value* args = v->find("args"); args && args->isArray())
        for (const auto& a : args->items)
            if (a.isString()) h.args.push_back(a.text);
    return h;
}

bool peerIsUs(GSocketConnection* connection) {
    GCredentials* creds = g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
    if (!creds) return false;
    const bool same = g_credentials_get_unix_user(creds, nullptr) == getuid();
    g_object_unref(creds);
    return same;
}

std::optional<std::string> readAll(GSocketConnection* connection) {
    g_socket_set_timeout(g_socket_connection_get_socket(connection), kPeerTimeoutSeconds);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string text;
    char buffer[4096];
    for (;;) {
        const gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
        if (n < 0) return std::nullopt;
        // A zero-byte read is the peer's close, which ends the message; the sender closes after
        // writing, so no length prefix is needed.
        if (n == 0) return text;
        text.append(buffer, size_t(n));
        if (text.size() > kMaxHandoff) return std::nullopt;
    }
}

gboolean onConnection(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    // Every path returns TRUE, so no other run handler sees the connection. A peer of another
    // user, a failed read or bad JSON just drops it.
    if (!peerIsUs(connection)) return TRUE;
    const auto text = readAll(connection);
    if (!text) return TRUE;
    // This runs on a service worker thread, not the main loop, so the handler must dispatch to the
    // main thread itself.
    if (auto handoff = decodeHandoff(*text)) (*static_cast<HandoffHandler*>(data))(std::move(*handoff));
    return TRUE;
}

Result<void> handOver(const std::string& socketPath, const Handoff& me) {
    const std::string text = encodeHandoff(me);
    GSocketClient* client = g_socket_client_new();
    GSocketAddress* address = g_unix_socket_address_new(socketPath.c_str());
    const gint64 deadline = g_get_monotonic_time() + kConnectPatience;
    GError* error = nullptr;
    GSocketConnection* connection = nullptr;
    // Retries every 50 ms until the deadline, for a running instance that holds the lock but is
    // not listening yet. The last error is kept for the message.
    while (!(connection = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, &error))) {
        if (g_get_monotonic_time() > deadline) break;
        g_clear_error(&error);
        g_usleep(50 * 1000);
    }
    g_object_unref(address);
    g_object_unref(client);
    if (!connection) return fail(gError("не удалось передать запуск работающей программе: ", error));
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    // Closing is what ends the receiver's read loop, so a failed close counts as not sent.
    const bool sent = g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, &error) &&
                      g_io_stream_close(G_IO_STREAM(connection), nullptr, &error);
    g_object_unref(connection);
    if (!sent) return fail(gError("не удалось передать запуск работающей программе: ", error));
    return {};
}

}  // namespace

InstanceMailbox::~InstanceMailbox() {
    if (service) {
        g_socket_service_stop(service);
        g_socket_listener_close(G_SOCKET_LISTENER(service));
        g_object_unref(service);
        unlink(socketPath.c_str());
    }
    if (lockFd >= 0) close(lockFd);
}

Result<std::unique_ptr<InstanceMailbox>> claimInstance(const std::string& id, const Handoff& me,
                                                       HandoffHandler onHandoff) {
    auto dir = instanceDir();
    if (!dir) return fail(dir.error());
    const std::string lockPath = *dir + "/" + id + ".lock";
    auto mailbox = std::make_unique<InstanceMailbox>();
    mailbox->socketPath = *dir + "/" + id + ".socket";
    mailbox->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mailbox->lockFd < 0) return fail(errnoError(errno, lockPath));
    // EWOULDBLOCK means another process holds the lock and is the running instance, so this start
    // hands over and answers nullptr. Any other errno is a failure.
    if (flock(mailbox->lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return fail(errnoError(errno, lockPath));
        DRAVNA_TRY(handOver(mailbox->socketPath, me));
        return nullptr;
    }
    // The lock is ours, so a socket file left here belongs to a crashed run.
    unlink(mailbox->socketPath.c_str());
    // The handler lives on the heap, and its address goes to the run signal as user data, so it
    // stays put while the mailbox owns it.
    mailbox->handler = std::make_unique<HandoffHandler>(std::move(onHandoff));
    mailbox->service = g_threaded_socket_service_new(2);
    GSocketAddress* address = g_unix_socket_address_new(mailbox->socketPath.c_str());
    GError* error = nullptr;
    const bool listening =
        g_socket_listener_add_address(G_SOCKET_LISTENER(mailbox->service), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
    g_object_unref(address);
    if (!listening) return fail(gError("не удалось открыть сокет " + mailbox->socketPath + ": ", error));
    g_signal_connect(mailbox->service, "run", G_CALLBACK(onConnection), mailbox->handler.get());
    g_socket_service_start(mailbox->service);
    return mailbox;
}

}  // namespace dravna
