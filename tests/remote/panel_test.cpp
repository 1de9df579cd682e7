// The remote panel over real sockets: what it listens on, its headers, logins, the feed's
// door and the commands a page sends.
#include "remote_station.h"
#include "web_client.h"

#include "remote/remote_panel.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

namespace tarvex {
namespace {

// Hashes of "ann-password", "bob-password" and "vic-password" over sixteen zero bytes, made
// once outside the test: checking a password costs a third of a second, making one as much.
const char* const kUsers =
    "tarvex-users 1\n"
    "ann:operate:100000:AAAAAAAAAAAAAAAAAAAAAA==:aeElfA1PvxZnK5Qe1Kgy0Jp7+PLiK+JE5Xnp1wvhcL4=\n"
    "bob:operate:100000:AAAAAAAAAAAAAAAAAAAAAA==:L8jZLoGyIHo4dam3zLkxVpR1mdSf1se/KGASAFBzGco=\n"
    "vic:view:100000:AAAAAAAAAAAAAAAAAAAAAA==:NlNNoDXd/EOzIFhvTwXgpLsN6GWEHACQb+ppC2xHPuY=\n";

void writeFile(const QString& path, const QByteArray& text, int mode = 0600) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// A throw-away certificate and key, made by openssl as a user would make them.
void makeCertificate(const QString& dir) {
    ASSERT_FALSE(QStandardPaths::findExecutable("openssl").isEmpty())
        << "openssl is missing: run scripts/install-deps";
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                              "/CN=localhost", "-keyout", "k.pem", "-out", "c.pem"});
    ASSERT_TRUE(openssl.waitForFinished(20000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
}

struct PanelRig {
    explicit PanelRig(bool tls = false) : tls(tls) {
        writeFile(dir.filePath("users"), kUsers);
        options.usersFile = dir.filePath("users");
        if (tls) {
            makeCertificate(dir.path());
            options.certificateFile = dir.filePath("c.pem");
            options.keyFile = dir.filePath("k.pem");
        }
        panel = std::make_unique<RemotePanel>(*station.server, options);
        panel->setClock(clock.fn());
        QObject::connect(panel.get(), &RemotePanel::audit,
                         [this](const RemoteAuditEvent& e) { audit << e.user + ": " + e.text; });
        QString error;
        EXPECT_TRUE(panel->listen(&error)) << error.toStdString();
        station.say(0, "STATE = STANDBY|BAND 3 SEGMENT 1 FREQUENCY 7050");
        station.sent(0);
    }
    QByteArray origin() const {
        return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") +
               QByteArray::number(panel->port());
    }
    test::HttpReply post(const QByteArray& path, const QByteArray& body,
                         const QByteArray& cookie = {}) {
        QByteArray headers = "Origin: " + origin() +
                             "\r\nContent-Type: application/x-www-form-urlencoded\r\n";
        if (!cookie.isEmpty())
            headers += "Cookie: " + cookie + "\r\n";
        return test::http(panel->port(), "POST", path, headers, body, tls);
    }
    // The session cookie ("tarvex_session=…") of a login; setCookie gets the whole header.
    QByteArray login(const QByteArray& user, QByteArray* setCookie = nullptr) {
        clock.advance(1000); // password checks are rationed
        const test::HttpReply r = post("/login", "user=" + user + "&password=" + user + "-password");
        EXPECT_EQ(r.status, 303);
        if (setCookie)
            *setCookie = r.header("Set-Cookie");
        return r.header("Set-Cookie").split(';').value(0);
    }
    std::unique_ptr<test::FeedPage> page(const QByteArray& cookie) {
        return std::make_unique<test::FeedPage>(panel->port(), cookie, origin(), tls);
    }

    bool tls;
    test::TestClock clock;
    test::RemoteStation station{1};
    QTemporaryDir dir;
    RemoteOptions options;
    std::unique_ptr<RemotePanel> panel;
    QStringList audit;
};

TEST(RemotePanel, EveryResponseCarriesTheSecurityHeaders) {
    PanelRig rig;
    const QByteArray cookie = rig.login("ann");
    const quint16 port = rig.panel->port();
    const QByteArray session = "Cookie: " + cookie + "\r\n";
    const std::vector<std::pair<const char*, test::HttpReply>> replies = {
        {"panel without session", test::http(port, "GET", "/")},
        {"panel", test::http(port, "GET", "/", session)},
        {"login page", test::http(port, "GET", "/login")},
        {"script", test::http(port, "GET", "/panel.js")},
        {"missing", test::http(port, "GET", "/favicon.ico")},
        {"wrong password", rig.post("/login", "user=ann&password=nope")},
        {"script's login", test::http(port, "POST", "/login", "Content-Type: application/json\r\n",
                                      R"({"user": "vic", "password": "vic-password"})")},
        {"foreign host", test::http(port, "GET", "/", session, {}, false, "evil.example")},
        {"logout", rig.post("/logout", {}, cookie)},
    };
    const std::vector<int> statuses = {303, 200, 200, 200, 404, 401, 200, 421, 303};
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const auto& [what, r] = replies[i];
        SCOPED_TRACE(what);
        EXPECT_EQ(r.status, statuses[i]);
        const QByteArray csp = r.header("Content-Security-Policy");
        EXPECT_TRUE(csp.contains("default-src 'self'")) << csp.toStdString();
        EXPECT_TRUE(csp.contains("frame-ancestors 'none'")) << csp.toStdString();
        EXPECT_FALSE(csp.contains("unsafe-inline")) << csp.toStdString();
        EXPECT_EQ(r.header("X-Frame-Options"), "DENY");
        EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(r.header("Referrer-Policy"), "no-referrer");
        EXPECT_EQ(r.header("Cache-Control"), "no-store");
    }
    EXPECT_TRUE(replies[3].second.header("Content-Type").startsWith("text/javascript"));
    EXPECT_EQ(replies[0].second.header("Location"), "/login");
    EXPECT_EQ(QJsonDocument::fromJson(replies[6].second.body).object()["role"], "view");
    EXPECT_TRUE(replies[6].second.header("Set-Cookie").startsWith("tarvex_session="));
}

TEST(RemotePanel, OnlyALoggedInPageOfThisServerGetsTheFeed) {
    PanelRig rig;
    const QByteArray cookie = rig.login("ann");
    EXPECT_EQ(rig.audit.value(0), "ann: login (operate)");
    for (const QByteArray& foreign :
         {QByteArray("Origin: http://evil.example\r\n"),
          QByteArray("Sec-Fetch-Site: cross-site\r\nOrigin: null\r\n")})
        EXPECT_EQ(test::http(rig.panel->port(), "POST", "/login", foreign, "user=ann").status, 403)
            << "a form of another site";

    auto good = rig.page(cookie);
    const QJsonObject hello = good->take("hello");
    EXPECT_EQ(hello["you"].toObject()["user"], "ann");
    EXPECT_EQ(hello["amplifiers"].toArray()[0].toObject()["band"], 3);

    test::FeedPage anonymous(rig.panel->port(), {}, rig.origin());
    test::FeedPage foreign(rig.panel->port(), cookie, "http://evil.example");
    test::FeedPage forged(rig.panel->port(), "tarvex_session=" + QByteArray(64, 'a'), rig.origin());
    test::FeedPage elsewhere(rig.panel->port(), cookie, rig.origin(), false, "/other");
    for (test::FeedPage* p : {&anonymous, &foreign, &forged}) {
        ASSERT_TRUE(test::waitUntil([&] { return p->closed; }));
        EXPECT_EQ(p->socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        EXPECT_TRUE(p->messages.isEmpty());
    }
    ASSERT_TRUE(test::waitUntil([&] { return elsewhere.closed; }));
    EXPECT_TRUE(elsewhere.messages.isEmpty());
    EXPECT_EQ(rig.panel->clientCount(), 1);
}

TEST(RemotePanel, CommandsComeFromTheHolderOfControlAndNeverFromAViewer) {
    PanelRig rig;
    auto ann = rig.page(rig.login("ann"));
    auto bob = rig.page(rig.login("bob"));
    auto vic = rig.page(rig.login("vic"));
    for (auto* p : {ann.get(), bob.get(), vic.get()})
        ASSERT_FALSE(p->take("hello").isEmpty());

    vic->send(R"({"type":"command","id":1,"amplifier":1,"control":"power","value":false})");
    EXPECT_TRUE(vic->take("reply")["reason"].toString().contains("role is view"));
    ann->send(R"({"type":"command","id":2,"amplifier":1,"control":"band","value":5})");
    const QJsonObject done = ann->take("reply");
    EXPECT_EQ(done["id"], 2);
    EXPECT_EQ(done["ok"], true);
    EXPECT_EQ(rig.station.sent(0), "BAND 5,");
    bob->send(R"({"type":"command","id":3,"amplifier":1,"control":"power","value":false})");
    EXPECT_TRUE(bob->take("reply")["reason"].toString().startsWith("controlled by ann since"));
    EXPECT_EQ(rig.station.sent(0), "");

    bob->send(R"({"type":"take","id":4})");
    EXPECT_EQ(ann->take("notice")["text"], "bob took control from you");
    EXPECT_EQ(bob->take("reply")["text"], "You took control from ann");
    bob->send(R"({"type":"command","id":5,"amplifier":1,"control":"power","value":false})");
    EXPECT_EQ(bob->take("reply")["ok"], true);
    EXPECT_EQ(rig.station.sent(0), "AC OFF,");
    // Every page learns who holds control now.
    EXPECT_FALSE(vic->take("update", [](const QJsonObject& m) {
                        return m["control"].toObject()["holder"] == "bob";
                    }).isEmpty());
    EXPECT_TRUE(rig.audit.contains("vic: mains off on amplifier 1: refused: your role is view: "
                                   "you can watch, not operate"))
        << rig.audit.join('\n').toStdString();
    EXPECT_TRUE(rig.audit.contains("bob: took control from ann"));
    rig.panel->noteLocalUse();
    EXPECT_FALSE(
        vic->take("update", [](const QJsonObject& m) { return m["control"]["local"] == true; })
            .isEmpty());
}

TEST(RemotePanel, FailedLoginsFromAnAddressAreSlowedDown) {
    PanelRig rig;
    for (int i = 0; i < 5; ++i) {
        rig.clock.advance(1000);
        EXPECT_EQ(rig.post("/login", "user=ann&password=guess").status, 401);
    }
    rig.clock.advance(999);
    const test::HttpReply slowed = rig.post("/login", "user=ann&password=ann-password");
    EXPECT_EQ(slowed.status, 429) << "not even the right password is checked";
    EXPECT_EQ(slowed.header("Retry-After"), "1");
    EXPECT_EQ(rig.audit.count("ann: failed login"), 5);
    rig.clock.advance(1);
    EXPECT_EQ(rig.post("/login", "user=ann&password=ann-password").status, 303);
    rig.clock.advance(1000);
    EXPECT_EQ(rig.post("/login", "user=ann&password=guess").status, 401) << "a success forgets";
}

TEST(RemotePanel, APageClosesWhenItsSessionEnds) {
    PanelRig rig;
    const QByteArray first = rig.login("ann");
    const QByteArray second = rig.login("vic");
    auto idle = rig.page(first);
    auto leaving = rig.page(second);
    ASSERT_FALSE(idle->take("hello").isEmpty());
    ASSERT_FALSE(leaving->take("hello").isEmpty());
    EXPECT_EQ(rig.post("/logout", {}, second).status, 303);
    EXPECT_EQ(leaving->take("bye")["login"], true);
    EXPECT_EQ(rig.audit.last(), "vic: logout");
    EXPECT_FALSE(idle->closed);
    rig.clock.advance(30 * 60 * 1000);
    EXPECT_EQ(idle->take("bye")["login"], true);
    EXPECT_TRUE(test::waitUntil([&] { return idle->closed; }));
    EXPECT_EQ(test::http(rig.panel->port(), "GET", "/", "Cookie: " + first + "\r\n").status, 303);
}

TEST(RemotePanel, ARemovedUserIsLoggedOutAtOnceAndNobodyElse) {
    PanelRig rig;
    const QByteArray removed = rig.login("vic");
    auto vic = rig.page(removed);
    auto ann = rig.page(rig.login("ann"));
    ASSERT_FALSE(vic->take("hello").isEmpty());
    QByteArray users = kUsers;
    users.truncate(users.indexOf("vic:"));
    writeFile(rig.options.usersFile, users);
    EXPECT_EQ(vic->take("bye")["login"], true);
    EXPECT_EQ(test::http(rig.panel->port(), "GET", "/", "Cookie: " + removed + "\r\n").status, 303);
    EXPECT_FALSE(ann->closed);
    EXPECT_EQ(rig.panel->clientCount(), 1);
}

struct ListenCase {
    const char* name;
    const char* bind;
    bool tls;
    const char* users; // written 0600, or 0644 when it starts with '!'
    const char* reason; // empty: listens
    const char* key = "k.pem";
};

class RemoteListenTest : public ::testing::TestWithParam<ListenCase> {};

TEST_P(RemoteListenTest, NeverOffLoopbackWithoutTlsAndUsers) {
    const ListenCase& c = GetParam();
    test::RemoteStation station(1);
    QTemporaryDir dir;
    const bool loose = c.users[0] == '!';
    writeFile(dir.filePath("users"), c.users + (loose ? 1 : 0), loose ? 0644 : 0600);
    RemoteOptions options;
    options.bind = c.bind;
    options.usersFile = dir.filePath("users");
    if (c.tls) {
        makeCertificate(dir.path());
        writeFile(dir.filePath("bad.pem"), "-----BEGIN PRIVATE KEY-----\nAAAA\n");
        options.certificateFile = dir.filePath("c.pem");
        options.keyFile = dir.filePath(c.key);
    }
    RemotePanel panel(*station.server, options);
    QString error;
    const bool listening = panel.listen(&error);
    EXPECT_EQ(listening, QString(c.reason).isEmpty()) << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    EXPECT_EQ(panel.isListening(), listening);
}

INSTANTIATE_TEST_SUITE_P(
    Options, RemoteListenTest,
    ::testing::Values(
        ListenCase{"loopback", "127.0.0.1", false, "tarvex-users 1\n", ""},
        ListenCase{"everywhere_with_tls_and_users", "0.0.0.0", true, kUsers, ""},
        ListenCase{"everywhere_without_tls", "0.0.0.0", false, kUsers, "only with TLS"},
        ListenCase{"everywhere_without_users", "0.0.0.0", true, "tarvex-users 1\n",
                   "user to log in"},
        ListenCase{"key_unreadable", "127.0.0.1", true, kUsers, "cannot be read", "none.pem"},
        ListenCase{"key_no_key", "127.0.0.1", true, kUsers, "no unencrypted PEM private key",
                   "bad.pem"},
        ListenCase{"users_readable_by_others", "127.0.0.1", false, "!tarvex-users 1\n",
                   "chmod 600"},
        ListenCase{"no_address", "radio.example", false, kUsers, "no address"}),
    test::CaseName{});

TEST(RemotePanel, ServesItsPageAndFeedOverTls) {
    PanelRig rig(true);
    QByteArray setCookie;
    const QByteArray cookie = rig.login("ann", &setCookie);
    EXPECT_EQ(cookie.left(15), "tarvex_session=");
    for (const char* attribute : {"HttpOnly", "SameSite=Strict", "Path=/", "Secure"})
        EXPECT_TRUE(setCookie.contains(attribute)) << attribute;
    auto page = rig.page(cookie);
    EXPECT_EQ(page->take("hello")["you"].toObject()["role"], "operate");
}

} // namespace
} // namespace tarvex
