#pragma once
// The studio a database file is, kept in the file itself (the Parameters record, 16 bytes from
// param::kStudioIdentity): a number made once at random, and the LAN port its desks meet on.
// Every name of the file (a link, another mount) reads the same, so its desks meet; a copy of
// the file reads the same too, and is told apart by the beacons the desks hold in the file
// (CLanServer). The port is the one the file's desks used when the identity was made (made from
// the file's name then, as desks of earlier versions still make it), so such desks meet too.
//
// Layout, little-endian: the number (8 bytes, never 0), the port (2), "SI" (2), then the CRC-32
// of those 12 bytes (4): bytes an earlier version left there by chance are no identity.

#include <cstdint>
#include <string>

class CStudioIdentity {
public:
    CStudioIdentity() = default;
    CStudioIdentity(uint64_t number, uint16_t port) : m_nNumber(number), m_nPort(port) {}

    // A number other than 0 and a port a desk may listen on.
    bool IsValid() const;
    uint64_t Number() const { return m_nNumber; }
    uint16_t Port() const { return m_nPort; }
    // The number as the desks' file lines name it: 16 hex digits; "" when not valid.
    std::string NumberText() const;
    bool operator==(const CStudioIdentity& other) const = default;

    // A new studio's identity: a random number, with the port given.
    static CStudioIdentity Made(uint16_t port);
    // Test hook: when set, gives the number instead of the random source.
    static uint64_t (*s_NumberHook)();
    // The identity a Parameters block holds (param::kSize bytes); not valid when it holds none.
    static CStudioIdentity FromParameters(const uint8_t* block);
    // Writes it into a Parameters block.
    void PutIntoParameters(uint8_t* block) const;
    // The identity in the database file at `path`, read before the file is opened as the
    // database (the LAN link starts first): its live Parameters record, found along the block
    // list from its start. Not valid when the file holds none, cannot be read, or its list is
    // cut before that record.
    static CStudioIdentity ReadFromFile(const std::string& path);

private:
    uint64_t m_nNumber = 0;
    uint16_t m_nPort = 0;
};
