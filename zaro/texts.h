// Every text zaro says, shows or prints, in one place: CP932 bytes, each with
// its readable form beside it (scripts/cp932lit --check compares the two).
// Spoken messages are half-width katakana, as the program has always spoken.
#pragma once

namespace zaro::text {

// aja lookup
extern const char kAreaQuestion[];
// A const at namespace scope is private to its source file unless declared extern first, so the
// file defining these texts must see these declarations. The open bounds leave sizeof unusable on
// them elsewhere.
extern const char kAjaListMissing[];
extern const char kAjaAreaListMissing[];
// club lookup
extern const char kNoDatabase[];
// field store
extern const char kTooLong[];
extern const char kPastQso[];
extern const char kQslDefault[];
// input mode
extern const char kEnterCall[];
extern const char kEnterField[];
extern const char kNoAjaData[];
extern const char kRegistering[];
extern const char kClubNotFound[];
extern const char kOk[];
extern const char kDataMissing[];
extern const char kContactWritten[];
extern const char kAllClear[];
// An ordinary run speaks this after the record count, just before input_mode takes over.
extern const char kInput[];
extern const char kEnd[];
extern const char kAskEnd[];
extern const char kWhereInput[];
// keyword export
extern const char kAskFile[];
extern const char kAskKeyword[];
extern const char kNoMatch[];
extern const char kMatchesWritten[];
extern const char kCounted[];
extern const char kNotCreated[];
extern const char kExportWriteError[];
// log store
extern const char kNewLog[];
extern const char kNoDataFile[];
extern const char kCannotCreate[];
extern const char kWriteError[];
extern const char kInUse[];
extern const char kNoIndex[];
extern const char kLogFull[];
extern const char kTornTail[];
extern const char kRefuseAdvice[];
// qsl label
extern const char kNoRemarks[];
extern const char kLabelOpenError[];
extern const char kLabelWriteError[];
extern const char kPrinterError[];
extern const char kMade[];
// view mode
extern const char kNoData[];
extern const char kView[];
extern const char kSearchCall[];
extern const char kSearchCallOn[];
extern const char kCallNotFound[];
extern const char kNonQsl[];
extern const char kEnterFirst[];
extern const char kAjaNone[];
extern const char kStored[];
extern const char kNewData[];
extern const char kCorrected[];
extern const char kWhereView[];
// startup
extern const char kUsage[];
// print_usage passes each line as the argument of "%s\n", so the text carries no line end of its
// own.
extern const char kUsageParameters[];
extern const char kUsageBackup[];
extern const char kUsageRestore[];
extern const char kUsageExport[];
extern const char kUsageImport[];
// Spoken together with the keys text, and both are repeated after a beep for every key but Enter,
// Esc or an interrupt.
extern const char kControlFileOffer[];
extern const char kControlFileOfferKeys[];
extern const char kControlFileMade[];
// Heard after con_end, when making the file failed; the reason has already gone to standard error,
// and the run ends with code 1.
extern const char kControlFileNotMade[];
// A format, unlike the offer line below: con_showf fills in the control file's name, so a
// rewording must keep that one string conversion.
extern const char kControlFileMissing[];
extern const char kControlFileOfferLine[];
extern const char kHelpRun[];
extern const char kHelpBackup[];
extern const char kHelpRestore[];
extern const char kHelpExport[];
extern const char kHelpImport[];
extern const char kHelpVersion[];
extern const char kHelpHelp[];
// Also heard after a declined offer or with no console to ask at, since the result then stays
// kNotFound.
extern const char kControlFileUnreadable[];
// Reached only once the control file has been read; with the file missing and no terminal,
// kControlFileUnreadable is heard instead.
extern const char kNoTerminal[];
// ProgramExit is caught before std::exception, so a deliberate end does not speak this.
extern const char kUnexpectedError[];
// A format for one integer, the log's record count; an empty log gives 0.
extern const char kRecordCount[];
// backup
extern const char kBackupWritten[];
extern const char kRestoreFromText[];
extern const char kRestoreQuestion[];
extern const char kRestored[];
// control file
extern const char kControlFile[];
extern const char kNoDataPath[];
// interchange (/e, /i)
extern const char kExported[];
extern const char kImported[];
extern const char kNoFormat[];
extern const char kCannotRead[];
extern const char kCannotWrite[];
extern const char kNoZone[];
extern const char kOwnFile[];
// Spoken as CP932 but converted to the locale for standard output. Of the runs, only /b passes a
// marked log without it.
extern const char kRestoreUnfinished[];
// phonetic
// Each entry is its character followed by the reading that is spoken for it.
extern const char* const kReading[36];
// radio
extern const char kRadioLost[];
extern const char kRadioBack[];
extern const char kRadioBadAnswer[];
extern const char kRadioBadRig[];
extern const char kNoRadio[];
extern const char kRadioUnknownFreq[];
// DX cluster
extern const char kSpot[];
extern const char kClusterLost[];
extern const char kClusterBack[];
extern const char kClusterBadValue[];
extern const char kNoMycall[];
extern const char kNewStation[];
extern const char kMinutesAgo[];
extern const char kJustNow[];
extern const char kNoSpots[];
extern const char kSpotList[];
extern const char kTuneRefused[];
// worked before
extern const char kBandModeSame[];
extern const char kBandSameModeNew[];
extern const char kBandSame[];
extern const char kBandNew[];
// screen
extern const char kHelpIntro[];
extern const char kRadioHelp[];
extern const char kWhereHelp[];
extern const char kClusterHelp[];
// The 12 equals kFieldCount in zaro/state.h but is written out here, so a new field means changing
// both.
extern const char* const kInputLabel[12];
extern const char* const kViewLabel[12];
extern const char* const kInputHelp[13];
extern const char* const kViewHelp[14];

}  // namespace zaro::text
