// A scripted game client for tests and the benchmark: speaks the wire through
// the socket layer, with bounded waits.
#pragma once
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "net/message.h"
#include "net/socket.h"
#include "platform/clock.h"

// The default limit of a connect or a welcome: generous, because a busy
// machine may take seconds to run the server at all, and a reply that comes
// ends the wait at once.
constexpr int testclientwaitms = 15000;

struct TestClient {
    NetConnection *conn = nullptr;
    Welcome welcome{};
    int slot = 0;
    uint8_t buf[netmaxmessage];

    TestClient() = default;
    TestClient(const TestClient &) = delete;
    TestClient &operator=(const TestClient &) = delete;
    ~TestClient() { close(); }

    void close() {
        if (conn) closeconnection(conn);
        conn = nullptr;
    }

    [[nodiscard]] int connect(int port, int timeoutms = testclientwaitms) {
        conn = connectsocketwithin(netkindstream, "127.0.0.1", port, netflagudpperclient, timeoutms);
        return conn != nullptr;
    }

    // Waits for the next TCP message: its length, 0 on time-out, -1 when closed.
    [[nodiscard]] int recvtcpmsg(int timeoutms) {
        uint32_t deadline = platform::millis() + uint32_t(timeoutms);
        for (;;) {
            pollsocket(conn);
            if (fdisset(conn)) {
                int n = recvframe(conn, buf, sizeof buf);
                if (n != 0) return n;
            }
            int32_t left = int32_t(deadline - platform::millis());
            if (left <= 0) return 0;
            pollfd p{conn->tcp, POLLIN, 0};
            poll(&p, 1, left < 20 ? left : 20);
        }
    }

    // Waits for the next datagram from the server: its length, 0 on time-out.
    // Server pings ({9, 0}) are skipped unless keeppings.
    [[nodiscard]] int recvudpmsg(int timeoutms, int keeppings = 0) {
        uint32_t deadline = platform::millis() + uint32_t(timeoutms);
        for (;;) {
            sockaddr_in from{};
            int n = recvudp(conn, buf, sizeof buf, &from);
            if (n > 0 && fromudppeer(conn, &from)) {
                if (keeppings || !(n == 2 && buf[0] == msg::ping)) return n;
                continue;
            }
            if (n > 0) continue;
            int32_t left = int32_t(deadline - platform::millis());
            if (left <= 0) return 0;
            pollfd p{conn->udp, POLLIN, 0};
            poll(&p, 1, left < 20 ? left : 20);
        }
    }

    [[nodiscard]] int readwelcome(int timeoutms = testclientwaitms) {
        int n = recvtcpmsg(timeoutms);
        if (n <= 0 || !decodewelcome(buf, n, welcome)) return 0;
        slot = welcome.slot;
        return 1;
    }

    int join(uint8_t shiptype, uint8_t team, const char *name) {
        JoinMessage j{};
        j.slot = uint8_t(slot);
        j.shiptype = shiptype;
        j.team = team;
        snprintf(j.name, sizeof j.name, "%s", name);
        static NetMessage m;
        int len = encodejoin(j, m);
        return sendframe(conn, m.data, len) > 0;
    }

    int sendtcp(const uint8_t *data, int len) { return sendframe(conn, data, len) > 0; }
    int sendudp(const uint8_t *data, int len) { return sendudpraw(conn, data, len) > 0; }
};

