/*
 * Declares the controller side of the VST3 binary interface. In that interface the plug-in
 * provides the edit controller, the MIDI mapping and the unit interfaces, while the host provides
 * IComponentHandler to receive edits and restart requests. Each class's iid is the identifier
 * matched in queryInterface. The static asserts at the end pin the structure sizes hosts read.
 */
#pragma once

// The edit-controller side of the VST3 binary interface: parameter descriptions and values, the
// host's handler for edits, program lists (units) and the MIDI controller mapping. Our own
// declarations; see Vst3Base.h.

#include "host/vst3/sdk/Vst3Processing.h"

namespace vst3 {

using UnitID = int32_t;
using ProgramListID = int32_t;
using CtrlNumber = int16_t;

// The root unit has id 0; its parentUnitId is kNoParentUnitId because nothing lies above it.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;

// Controller numbers beyond the 128 MIDI controllers.
enum : CtrlNumber { kAfterTouch = 128, kPitchBend = 129, kCtrlProgramChange = 130 };

struct ParameterInfo {
    enum Flags : int32_t {
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        // kIsProgramChange marks the parameter whose value selects a program. kIsBypass marks the
        // parameter hosts treat as the bypass switch.
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // A stepCount of 0 means a continuous parameter. A count n gives n + 1 discrete values, so a
    // list of four entries has stepCount 3.
    int32_t stepCount;
    // Normalized values span 0 to 1 throughout the interface. The controller converts them with
    // normalizedParamToPlain and plainParamToNormalized.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};

class IComponentHandler : public FUnknown {
public:
    // These are flag bits for restartComponent. kParamValuesChanged asks the host to read every
    // parameter value again; kLatencyChanged asks it to query getLatencySamples anew.
    enum RestartFlags : int32_t { kParamValuesChanged = 1 << 2, kLatencyChanged = 1 << 3 };
    // An edit from the editor runs as beginEdit, then any number of performEdit calls with
    // normalized values, then endEdit for the same id.
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue normalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
    static constexpr Uid iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
};

// Only declared here; the view's interface is defined in Vst3View.h and is what createView
// returns.
class IPlugView;

// Hosts call these methods by their slot in the vtable, not by name, so reordering or inserting a
// virtual method breaks every host.
class IEditController : public IPluginBase {
public:
    // setComponentState hands the controller the processing component's stream so it can mirror
    // that state. setState and getState carry the controller's own state.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t index, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue normalized, String128 text) = 0;
    virtual tresult getParamValueByString(ParamID id, char16* text, ParamValue& normalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue normalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plain) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
    static constexpr Uid iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
};

// Which parameter a MIDI controller of the event input moves; hosts turn the controllers into
// changes of that parameter.
class IMidiMapping : public FUnknown {
public:
    // controller is a CtrlNumber, so hosts can also ask about kAfterTouch, kPitchBend and
    // kCtrlProgramChange, beyond the 128 MIDI controllers.
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber controller,
                                                ParamID& id) = 0;
    static constexpr Uid iid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};
};

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

// Units and their program lists: how a plug-in shows hosts its programs.
class IUnitInfo : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t index, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t index, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID list, int32_t program, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID list, int32_t program, const char* attribute, String128 value) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID list, int32_t program) = 0;
    virtual tresult getProgramPitchName(ProgramListID list, int32_t program, int16_t pitch, String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unit) = 0;
    virtual tresult getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t channel,
                                 UnitID& unit) = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnit, int32_t program, IBStream* data) = 0;
    static constexpr Uid iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};
};

// ParameterInfo takes 4 + 3 × 256 + 4 = 776 bytes before defaultNormalizedValue, and that double
// already falls on an 8-byte boundary. Adding 8 + 4 + 4 gives 792. A changed field or type fails
// the build here rather than misreading a host's memory.
static_assert(sizeof(ParameterInfo) == 792);
// UnitInfo is 4 + 4 + 256 + 4 = 268 bytes and ProgramListInfo is 4 + 256 + 4 = 264. Neither needs
// padding, since every field is 4-byte or char16 aligned.
static_assert(sizeof(UnitInfo) == 268);
static_assert(sizeof(ProgramListInfo) == 264);

}  // namespace vst3
