// The controller core: every con* function the host and the panel plug-ins call.
// Plain C names (extern "C", __cdecl), exported by controllor.dll. C++ callers only.
//
// Conventions
// - Text results (const wchar_t*) belong to the core and stay valid: callers never free them.
// - Blocks that come with the SysNotify messages (controllor_records.h) go back through conFree.
// - Program texts (const ConProgramText*) belong to the core and stay valid until the core
//   replaces them with a newer text of the same kind.
// - Where a caller passes "by pointer", the pointer is read during the call only; null reads as 0.
// - Operator state is kept by the core and read back exactly as it was set.
// - Any thread may call any function (the host's serial thread does); the core serialises them.
//   The core's own thread moves the axes for jog and reference return. Host callbacks are called
//   after the core has released its lock, so a callback may wait for the model mutex.
// - Files of the core under the program folder: language\strings_<code>.ini, programs\O####.cnc
//   with programs\programs.lst, ncdata\offsets.ini, ncdata\workcoord.ini, ncdata\<tool ini>,
//   contact.ini; config.ini and machines.json are read (the machine kind follows the current
//   machine of the catalogue). Those are the lathe's tables and magazine; a milling machine keeps
//   its own beside them, "_mill" before the extension (ncdata\offsets_mill.ini, ...).
#pragma once
#include <windows.h>
#include <d3d9types.h>
#include "controllor_records.h"

#ifdef CONTROLLOR_BUILD
#define CONAPI extern "C" __declspec(dllexport)
#else
#define CONAPI extern "C" __declspec(dllimport)
#endif
#define CONCALL __cdecl

// Host callbacks.
typedef int(CONCALL* ConRedrawCallBack)(double dt);
typedef void(CONCALL* ConSoundVolCallBack)(uint8_t sound, long volume);
typedef void(CONCALL* ConSoundCtrlCallBack)(uint8_t sound, int on);
typedef void(CONCALL* ConCoolantCallBack)(int on);      // low byte non-zero: on
typedef void(CONCALL* ConChipsCallBack)(int on);        // low byte non-zero: on
typedef void(CONCALL* ConMSDirectionCallBack)(const uint8_t* direction);  // 0 stop, 1 CW, 2 CCW

// ---- Life -----------------------------------------------------------------------------------
CONAPI void CONCALL conSysInitializeSysController(void);   // first call: program folder, config, languages
CONAPI void CONCALL conSysUninitializeSysController(void); // last call; a second call does nothing
CONAPI bool CONCALL conInitializeController(const uint32_t* initWord);  // loads offsets, tools, store; starts the core thread
CONAPI void CONCALL conUninitializeController(void);       // saves and stops; allowed without initialisation
CONAPI void CONCALL conQuitControllerThreads(void);        // stops every thread of the core (joins them)
CONAPI void CONCALL conSystemReady(void);
CONAPI void* CONCALL conSysGetSysController(void);         // handle of the system part
CONAPI void* CONCALL conGetController(void* sysController = nullptr);  // non-null once initialised
CONAPI void CONCALL conCopySysData(const wchar_t* const* familyNames, const int* count);  // copied
CONAPI void CONCALL conFree(void* block);                   // null allowed; unknown or freed blocks are refused

// ---- Program folder, languages, configuration, help ----------------------------------------
CONAPI const wchar_t* CONCALL conSysGetProgPath(void);      // folder of the running program, no trailing '\'
CONAPI const wchar_t* CONCALL conSysGetLanguageCode(void);  // L"" for the first language (Chinese), L"en" English
CONAPI const wchar_t* CONCALL conSysLoadLanString(const wchar_t* key);   // never null; unknown key: the key itself
CONAPI const wchar_t* CONCALL conSysLoadLanString2(const wchar_t* key);  // message table; same fallback
// relPath is relative to the program folder (a leading '\' is allowed). The buffer receives the value,
// empty when missing; false when the key is missing. Section and key names ignore case.
CONAPI bool CONCALL conSysReadConfig(const wchar_t* relPath, const wchar_t* section, const wchar_t* key,
                                     wchar_t* buffer, int capacity);
CONAPI bool CONCALL conSysWriteConfig(const wchar_t* relPath, const wchar_t* section, const wchar_t* key,
                                      const wchar_t* value);
CONAPI int CONCALL conIniReadInt(const wchar_t* section, const wchar_t* key);  // config.ini; 0 when missing
CONAPI bool CONCALL conIniWriteInt(const wchar_t* section, const wchar_t* key, int value);
CONAPI bool CONCALL conIniIsNeedShowBody(void);             // config.ini [MODEL] showbody
// Six buffers of (at least) 1024 wide characters: contact fields 1..6 from contact.ini [CONTACT].
CONAPI void CONCALL conSysReadContact(wchar_t* f1, wchar_t* f2, wchar_t* f3, wchar_t* f4, wchar_t* f5, wchar_t* f6);
CONAPI void CONCALL conSysOpenHelp(void);

// ---- Machine, behaviour, windows, callbacks ------------------------------------------------
CONAPI const ConMachineParams* CONCALL conGetMachineParams(void);
CONAPI void CONCALL conSwitchMachine(void);                 // re-reads the machine kind
// Selects a panel's behaviour folder (e.g. L"vantor\\V70B") with its code-rule files; kept until the next call.
CONAPI bool CONCALL conSwitchSystem(const wchar_t* folder, const wchar_t* codeRule, const wchar_t* macroRule);
CONAPI void CONCALL conSetSystem(int system);
CONAPI void CONCALL conSetSystemHwnd(HWND panel);
CONAPI HWND CONCALL conGetSysHwnd(void);
CONAPI void CONCALL conSetMutex(const HANDLE* modelMutex);  // the engine's model mutex (read at once)
CONAPI void CONCALL conSetCallBackRedraw(ConRedrawCallBack cb);
CONAPI void CONCALL conSetCallBackSoundVol(ConSoundVolCallBack cb);
CONAPI void CONCALL conSetCallBackSoundCtrl(ConSoundCtrlCallBack cb);
CONAPI void CONCALL conSetCallBackCoolant(ConCoolantCallBack cb);
CONAPI void CONCALL conSetCallBackChips(ConChipsCallBack cb);
CONAPI void CONCALL conSetCallBackMSDirection(ConMSDirectionCallBack cb);

// ---- Operator state --------------------------------------------------------------------------
CONAPI void CONCALL conOnPowerOnControllor(int on);
CONAPI bool CONCALL conIsPowerOn(void);
CONAPI bool CONCALL conEmergencyStop(void);                 // toggles; answers whether it is now active
CONAPI bool CONCALL conIsEStop(void);
CONAPI void CONCALL conSysModeSelect(int mode);             // SysMode; -1 none
CONAPI bool CONCALL conSysModeCmp(int mode);
// Toggles; each answers the new state.
CONAPI bool CONCALL conSbk(void);          CONAPI bool CONCALL conIsSbk(void);
CONAPI bool CONCALL conSkip(void);         CONAPI bool CONCALL conIsSkip(void);
CONAPI bool CONCALL conM01Stop(void);      CONAPI bool CONCALL conIsM01(void);
CONAPI bool CONCALL conDry(void);          CONAPI bool CONCALL conIsDry(void);
CONAPI bool CONCALL conMstLock(void);      CONAPI bool CONCALL conIsMstLock(void);
CONAPI bool CONCALL conZal(void);          CONAPI bool CONCALL conIsZal(void);  // axis (machine) lock
CONAPI bool CONCALL conIsLatheLock(void);                   // the axis lock as the machine lock
CONAPI bool CONCALL conWater(void);        CONAPI bool CONCALL conIsWater(void);
CONAPI bool CONCALL conPrgLock(void);      CONAPI bool CONCALL conIsPrgLock(void);
CONAPI bool CONCALL conIn_EnableRapid(void); CONAPI bool CONCALL conIsRapid(void);
CONAPI void CONCALL conSetRapid(int on);
// Step increments (x0.001 mm units) and rapid override steps.
CONAPI void CONCALL conSel_X1(void);   CONAPI void CONCALL conSel_X10(void);
CONAPI void CONCALL conSel_X100(void); CONAPI void CONCALL conSel_X1000(void);
CONAPI int CONCALL conGetStepIncrement(void);  // the increment in force: 1, 10, 100 or 1000
CONAPI void CONCALL conSel_F0(void);   CONAPI void CONCALL conSel_25P(void);
CONAPI void CONCALL conSel_50P(void);  CONAPI void CONCALL conSel_100P(void);
// Rates: 1.0 is 100 %. Getters answer exactly what was set.
CONAPI double CONCALL conGetFeedRate(void);  CONAPI void CONCALL conSetFeedrate(const double* rate);
CONAPI double CONCALL conGetSpRate(void);    CONAPI void CONCALL conSetSpRate(const double* rate);
CONAPI double CONCALL conGetRapidRate(void); CONAPI void CONCALL conSetRapidRate(double rate);
CONAPI void CONCALL conRapidRateChange(const uint8_t* up);  // one step of F0/25/50/100 % up (1) or down (0)
CONAPI bool CONCALL conIsFeedrate0(void);
CONAPI void CONCALL conSetSpindleV(double speed);           // manual spindle speed, rpm
CONAPI void CONCALL conOnRotateMainSpindle(int state);      // 0 stop, 1 clockwise, 2 counter-clockwise
CONAPI bool CONCALL conIsMSRotating(void);
CONAPI void CONCALL conSetCurAxis(int axis);  CONAPI int CONCALL conGetCurAxis(void);
CONAPI void CONCALL conOnTravelAxis(int axis, int direction);  // direction 0 plus, 1 minus
CONAPI void CONCALL conStopTravelAxis(int flag);
CONAPI void CONCALL conOnJogAxisByHnd(float angle);          // handwheel turn in radians (2*pi/100 a detent)
CONAPI void CONCALL conOnSelAxis(float angle);               // pi/4 X, 0 Y, -pi/4 Z, -pi/2 fourth axis
CONAPI void CONCALL conOnSelIncRate(float angle);            // pi/4 x1, 0 x10, -pi/4 x100, -pi/2 x1000
CONAPI void CONCALL conReturn2MacZero(const int* axis);
CONAPI void CONCALL conReturn2ProgRef(const int* axis);     // -1: every axis
CONAPI void CONCALL conInitPos(void);
// The panel's position display; every axis's position notices are posted again.
CONAPI void CONCALL conSetPosDisplayMode(int mode);
CONAPI void CONCALL conSetRelPos(const uint8_t* axis, const double* value, int flag);
CONAPI double CONCALL conGetMacPos(int axis, double unused, double* result);
// The relative position of an axis (0..2; others 0) at full precision, as conSetRelPos sets it.
CONAPI double CONCALL conGetRelPos(int axis, double* result);
CONAPI int CONCALL conGetPartZeroIdx(void);                  // work system in force, 0..6
CONAPI void CONCALL conResetPartCount(void);
CONAPI int CONCALL conGetPartCount(void);                    // parts made since the last reset
CONAPI void CONCALL conResetCycleTime(void);
CONAPI void CONCALL conResetCodeParam(void);
CONAPI void CONCALL conResetControlParam(void);
CONAPI void CONCALL conOnCycStart(void);   // starts the analysed program (AUTO, MDI) or resumes a held one
CONAPI void CONCALL conOnCycStop(void);    // holds the run; stops an instant run
CONAPI void CONCALL conOnFeedHold(void);
CONAPI void CONCALL conOnReset(void);      // stops motion, spindle and coolant, clears alarms, rewinds
CONAPI bool CONCALL conIsAutoRun(void);    // a program is under way (also held or between single blocks)
CONAPI bool CONCALL conIsFeedHold(void);
CONAPI bool CONCALL conIsOverTravel(void);
CONAPI void CONCALL conOnChangeTool(void);
CONAPI bool CONCALL conIsToolChanging(void);
CONAPI void CONCALL conOnRotateTurretCW(void);
CONAPI void CONCALL conOnRotateTurretCCW(void);
CONAPI void CONCALL conOnOpenDoor(void);                     // toggles the door
CONAPI bool CONCALL conGetDoorState(void);                   // true: open
CONAPI void CONCALL conSysClearKeys(const int* flag);        // drops the current program from the editor buffer
// Opens, or when open closes, the variables window (owned by the panel window): modal codes,
// work system, positions, tool, spindle, feed, part count and cycle time, refreshed 4 times a second.
CONAPI void CONCALL conWatchVariables(void);
// Places the ready tool's point at once, with the power on and outside a run and AUTO mode:
// 0 on the spindle axis 2 mm in front of the workpiece's face (a mill: over the block, 10 mm up),
// 1 10 mm outside its diameter and 10 mm in front (a mill: 20 mm beside it, 10 mm up).
CONAPI void CONCALL conLocate(const int* where);

// ---- Program store (programs "O%04d", 1..9999, files under <progpath>\programs) --------------
CONAPI int CONCALL conSysReadPrgNameFile(void);              // reloads the list; answers the count
CONAPI bool CONCALL conSysWritePrgNameFile(void);
CONAPI int CONCALL conSysGetCncSize(void);
CONAPI int CONCALL conSysGetCncNum(const int* index);        // -1 outside the list
CONAPI int CONCALL conSysFindCncIndex(const int* number);    // -1 when not stored
CONAPI bool CONCALL conSysFindCNC(int number);
CONAPI bool CONCALL conSysIsValidPrgName(const wchar_t* name);  // "O" + 1..4 digits, 1..9999
CONAPI int CONCALL conSysGetCncCharLength(const int* number);   // stored size in characters
CONAPI int CONCALL conSysGetLastOpenedCNC(void);             // below 1 when none
CONAPI int CONCALL conSysGetNextPrgName(void);               // stored program after the current one (wraps); 1 when empty
CONAPI int CONCALL conSysGetPrevPrgName(void);               // stored program before the current one (wraps); 1 when empty
CONAPI const ConProgramText* CONCALL conSysOpenNCForFormattedStr(const wchar_t* name, int number, int flag);
CONAPI const ConProgramText* CONCALL conSysOpenAndCreate(const wchar_t* name, int number, int flag);
CONAPI const ConProgramText* CONCALL conSysCreatCode(const wchar_t* name, const int* flag);
CONAPI const wchar_t* CONCALL conSysCreatCodeForChar(const wchar_t* name);  // initial text, null when refused
CONAPI bool CONCALL conSysWriteFileForChar(const wchar_t* name, const wchar_t* text, int flag);
// Stores an edit of the current program without handing over its whole text: lines
// [first, first + removed) become the `added` lines of `lines` (joined with '\n'), and the text
// then ends with a line end when endsWithLineEnd is nonzero (an editor's empty last line). The
// edit is on the disk when the call returns (the program's journal; see the program store).
// Refused (false, nothing changed) unless `name` is the current program and it has `linesBefore`
// lines, and unless the text reads back as these lines: no line holds a '\r', an empty last line
// comes with endsWithLineEnd, and a program left with no line has no line end.
CONAPI bool CONCALL conSysWriteLinesForChar(const wchar_t* name, int first, int removed, int added,
                                            const wchar_t* lines, int linesBefore, int endsWithLineEnd);
// flag 0: stores the current program under target (a name, or a path whose file name is the name);
// flag 1: exports the current program to the file target.
CONAPI bool CONCALL conSysWriteFile(const wchar_t* target, int flag);
CONAPI bool CONCALL conSysDelCncNumInArray(const wchar_t* name);  // L"O-9999": every program
// Imports folder\file (.cnc, .nc, .txt) as the current program under progName.
CONAPI const ConProgramText* CONCALL conSysOpenFile(const wchar_t* folder, const wchar_t* file,
                                                    const wchar_t* progName, const uint8_t* replace,
                                                    const uint8_t* flag);
CONAPI const ConProgramText* CONCALL conSysGetCode(const int* flag);  // the current program
// Word edits at (line, item) of the current program (flag 0) or the MDI buffer (flag 1);
// line and item receive the new cursor.
CONAPI const ConProgramText* CONCALL conSysInsertEdit(const wchar_t* text, int* line, int* item, const int* flag);
CONAPI const ConProgramText* CONCALL conSysReplaceEdit(const wchar_t* text, int* line, int* item, const int* flag);
CONAPI const ConProgramText* CONCALL conSysDelteEdit(int* line, int* item, const int* flag);
CONAPI int CONCALL conSysGetNNum(const int* line, const int* flag);  // N number of a line; -1 without
CONAPI int CONCALL conSysExtractNNum(const wchar_t* line);   // N number of a text line; -1 without
CONAPI const wchar_t* CONCALL conBufferItemStr(const wchar_t* line, int* count);  // splits into words
CONAPI const wchar_t* CONCALL conBufferGetCol(const int* index);  // word of the line last split; L"" outside
CONAPI void CONCALL conBufferReset(const int* flag);         // empties the MDI buffer
CONAPI void CONCALL conSysRefreshPrg(const int* flag);
// Analysis and running (kind 0 program, 1 MDI). False: the first error is raised as an alarm
// (WM_SYS_ALARM, conGetAlarmInfo) and cycle start refuses until RESET. Ignored while a run is under way.
CONAPI bool CONCALL conSysAnalysis(const int* kind, const wchar_t* name, const wchar_t* text);
CONAPI void CONCALL conSetInstantTraceCncCode(int on);
CONAPI bool CONCALL conSysInstantAnalysis(HWND dialog);   // runs the traced (else the analysed) program at once
CONAPI int CONCALL conSysInstantTracedCncCode(const wchar_t* fullPath, const wchar_t* fileName);  // 1: file read
CONAPI bool CONCALL conIsInstantMode(void);
CONAPI const wchar_t* CONCALL conGetTimeReport(void);     // of the last run, timed or instant
CONAPI int CONCALL conGetAlarmInfo(wchar_t* buffer, int capacity);  // answers the length

// ---- Tool offsets and work coordinates --------------------------------------------------------
// Offsets: number 1..200 geometry, 201..400 wear; axis 0 X, 1 Z, 2 R, 3 T.
CONAPI double CONCALL conSysGetOffsetValue(const int* number, const int* axis);
CONAPI bool CONCALL conSysSetOffsetValue(const int* number, const int* axis, const double* value);
CONAPI double CONCALL conSysAddOffsetValue(const int* number, const int* axis, const double* delta);
// machineAxis 0 X, 2 Z: the offset becomes machine position - measured; result the new offset.
CONAPI double CONCALL conOffsetMeasure(int machineAxis, const int* tool, const int* offsetAxis,
                                       const double* measured, double* result);
// Work systems 0 EXT, 1..6 G54..G59; axis 0 X, 1 Y, 2 Z.
CONAPI double CONCALL conSysGetWorkcoord(const int* system, const uint8_t* axis);
CONAPI double CONCALL conInputWorkCoord(int system, int axis, double value, double* result, int absolute);
CONAPI double CONCALL conWCSMeasure(int system, int axis, double value, double* result);

// ---- Tools, turret, magazine ------------------------------------------------------------------
CONAPI bool CONCALL conToolCreateToolMag(const wchar_t* iniName);
CONAPI int CONCALL conToolGetToolCount(void);
CONAPI bool CONCALL conToolGetToolInfo(const int* index, ToolRecord* record);
CONAPI bool CONCALL conToolAppendTool(const ToolRecord* record);
CONAPI bool CONCALL conToolDelTool(const int* index);
CONAPI bool CONCALL conToolModifyTool(const int* index, const ToolRecord* record);
CONAPI int CONCALL conToolMagTypeCount(void);
CONAPI const wchar_t* CONCALL conToolMagGetToolTypeText(const int* type);  // L"" for an unknown type
CONAPI int CONCALL conGetTurretStationCount(void);
// A turret station (holder) as the turret functions take it: 0-based, 255 none. Its own type, so a
// byte or an int handed where a holder is meant does not compile, on either side.
struct TurretHolder {
  uint8_t index;
};
CONAPI bool CONCALL conTurretGetToolInfo2(const TurretHolder* station, ToolRecord* record);  // true: ready station
// station 1-based; flag 1: tool is a magazine index, 0: a tool number. The same mount writes nothing.
CONAPI bool CONCALL conPutToolNoMesh(const int* tool, const uint8_t* station, const uint8_t* flag);
CONAPI bool CONCALL conRemoveTool(const TurretHolder* station, const uint8_t* all);
CONAPI bool CONCALL conTurretToolReady(const TurretHolder* station);
CONAPI bool CONCALL conReadTool(const wchar_t* path);         // .tls
CONAPI bool CONCALL conWriteTool(const wchar_t* path);
CONAPI bool CONCALL conTurretCreat(void* device);
CONAPI void CONCALL conTurretDestroy(void);
CONAPI void* CONCALL conTurretGetInstance(void);
CONAPI uint8_t CONCALL conTurretGetNearestHolderIndex(void);
CONAPI void CONCALL conTurretSetNearestHolderIndex(int index);  // 255: none
CONAPI void CONCALL conTurretSetNearestHighlightTool(void);
CONAPI void CONCALL conTurretSetMouseOnPocket(int on);
CONAPI bool CONCALL conTurretIfReadyForRemoveTool(void);
CONAPI bool CONCALL conTurretIfReadyForRemoveAllTools(void);
// The ready tool's tip from the clamp origin: a model y, b model z, c model x; flag 1 on a mill.
CONAPI bool CONCALL conTurretGetToolTip(float* a, float* b, float* c, uint8_t* flag);
// Where the spindle (a mill) or the turret (a lathe) holds the ready tool, in the machine model's
// coordinates: the holder's end of the tool drawn at the machine position less the part's zero,
// so the host places the moving units there. False before the turret exists.
CONAPI bool CONCALL conGetToolHolder(D3DVECTOR* point);
CONAPI bool CONCALL conTurretInitToolStationMesh(const D3DVECTOR* a, const D3DVECTOR* b);
CONAPI bool CONCALL conTurretPickTool(const D3DVECTOR* point, const D3DVIEWPORT9* viewport, const D3DMATRIX* world,
                                      const D3DMATRIX* view, const D3DMATRIX* projection, const int* width,
                                      const int* height);
CONAPI void CONCALL conTurretSetHLMaterial(D3DMATERIAL9 material);

// ---- Workpiece, clamp, measuring ---------------------------------------------------------------
CONAPI bool CONCALL conReadWP(const wchar_t* path);           // .wp
CONAPI bool CONCALL conWriteWP(const wchar_t* path);
CONAPI void CONCALL conWPReset(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c,
                               const WorkpieceRecord* record);
CONAPI void CONCALL conWPSet(void);
// The workpiece in force as the workpiece dialog describes it (the values the stock was built
// from, after the core's fallbacks); false without a record to fill.
CONAPI bool CONCALL conWPGetRecord(WorkpieceRecord* record);
CONAPI void CONCALL conWPSetWPColor(const D3DMATERIAL9* a, const D3DMATERIAL9* b, const D3DMATERIAL9* c);
CONAPI void CONCALL conWPSetSupportedIndex(bool index32);
CONAPI void CONCALL conWPTurnaround(void);
CONAPI void CONCALL conWPChuckFlange(void);
CONAPI bool CONCALL conWPIsChuckFlange(void);
CONAPI bool CONCALL conWPIsDisplayTypeOf(const int* type);
CONAPI void CONCALL conWPRenderInSectionWire(void);
CONAPI void CONCALL conWPRenderInSectionSolid(void);
CONAPI void CONCALL conGetWpCenter(double* x, double* y, double* z);  // in the scene's world
CONAPI void CONCALL conClampPlace(const int* kind, const float* height);
CONAPI void CONCALL conClampRange(float* first, float* second);
CONAPI void CONCALL conClampTrans(const float* x, const float* z, const float* y);
CONAPI void CONCALL conClampLoad(void);
CONAPI void CONCALL conClampClear(void);
CONAPI bool CONCALL conIsMeasureMode(void);
CONAPI void CONCALL conWPSelMeasurePanel(int side);
CONAPI void CONCALL conQuitMeasure(int flag);
CONAPI void CONCALL conWPMeasureCancelPT(const uint8_t* all);
// "X: -  Z: -" before a point is picked; then the last picked point in the work system, X as a
// diameter ("X: 40.000  Z: -10.000"; a mill "X: ..  Y: ..  Z: .."); L"" outside measure mode.
CONAPI const wchar_t* CONCALL conWPGetMeasureInfo(void);
// A left button press on the workpiece picks the point under the mouse; true on a hit.
CONAPI bool CONCALL conWPCheckIntersectTri(HWND* hwnd, UINT* message, WPARAM* wParam, LPARAM* lParam,
                                           const D3DMATRIX* world, const D3DMATRIX* view,
                                           const D3DMATRIX* projection, const int* width, const int* height);

// ---- 3-D hooks and display switches -----------------------------------------------------------
CONAPI void CONCALL conSetDevice(void* device);                // IDirect3DDevice9*
CONAPI void CONCALL conInitCtrlData(void* device, D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, D3DVECTOR d);
CONAPI void CONCALL conSet3DMatrix(const D3DMATRIX* view, const D3DMATRIX* projection);
// Changes whenever the core changed something the 3-D view may show: a notice to the panel, a
// change made under the host's model mutex, a host callback. The host's frame loop draws again
// only then (and on its own changes); it asks at every tick, so the call is not in the call log.
CONAPI unsigned CONCALL conGetViewVersion(void);
CONAPI void CONCALL conOnFrameMove(const double* dt, const D3DMATRIX* machine);
CONAPI void CONCALL conOnFrameMoveTrace(const D3DMATRIX* machine);
CONAPI void CONCALL conOnFrameMoveWP(const double* dt, const D3DMATRIX* machine);
CONAPI void CONCALL conOnRender(void);
CONAPI void CONCALL conOnRender2D(void);
CONAPI void CONCALL conOnLostDevice(void);
CONAPI void CONCALL conOnResetDevice(void);
CONAPI void CONCALL conOnResize(const int* width, const int* height);
CONAPI void CONCALL conRenderInWireframe(void);
CONAPI void CONCALL conSetShowTrace(bool on);
CONAPI bool CONCALL conIsShowTrace(void);
CONAPI void CONCALL conSetShowIn2D(const uint8_t* on);
CONAPI bool CONCALL conIsShowIn2D(void);
