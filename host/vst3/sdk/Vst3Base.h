#pragma once

// The base vocabulary of the VST3 binary interface as the Linux build of a host uses it: result
// codes, 16-byte interface identifiers, the reference-counted root interface, the module's factory
// and the byte streams that carry state. Our own declarations, written from what the adapter needs;
// identifiers, method order and structure layouts are those of the binary interface (natural
// alignment on 64-bit Linux).

#include <cstdint>
#include <cstring>

namespace vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using FIDString = const char*;
using TUID = char[16];

// Result codes of a non-COM platform.
enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// An identifier written as four 32-bit words; on Linux its bytes are each word's, most
// significant first.
struct Uid {
    TUID bytes;
    constexpr Uid(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
        : bytes{byte(a, 24), byte(a, 16), byte(a, 8), byte(a, 0), byte(b, 24), byte(b, 16),
                byte(b, 8),  byte(b, 0),  byte(c, 24), byte(c, 16), byte(c, 8),  byte(c, 0),
                byte(d, 24), byte(d, 16), byte(d, 8),  byte(d, 0)} {}
    bool operator==(const char* other) const { return other && std::memcmp(bytes, other, 16) == 0; }

private:
    static constexpr char byte(uint32_t word, int shift) { return static_cast<char>((word >> shift) & 0xFF); }
};

class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
    static constexpr Uid iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
};

class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
    static constexpr Uid iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
};

struct PFactoryInfo {
    enum { kUnicode = 1 << 4 };
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

struct PClassInfo {
    enum { kManyInstances = 0x7FFFFFFF };
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString iid, void** object) = 0;
    static constexpr Uid iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
    static constexpr Uid iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
    static constexpr Uid iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};
};

class IBStream : public FUnknown {
public:
    enum SeekMode { kSeekSet = 0, kSeekCur, kSeekEnd };
    virtual tresult read(void* buffer, int32_t bytes, int32_t* bytesRead) = 0;
    virtual tresult write(void* buffer, int32_t bytes, int32_t* bytesWritten) = 0;
    virtual tresult seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* position) = 0;
    static constexpr Uid iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};
};

// The host's own identity, passed to initialize as the context.
class IHostApplication : public FUnknown {
public:
    virtual tresult getName(char16 name[128]) = 0;
    virtual tresult createInstance(TUID cid, TUID iid, void** object) = 0;
    static constexpr Uid iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
};

static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);

}  // namespace vst3
