// One contact between the log's texts and ADIF's fields, both ways.
//
// Out: CALL, QSO_DATE/TIME_ON (UTC), FREQ/BAND/MODE/SUBMODE from Frq&Mode,
// RST_SENT/RST_RCVD, NAME/QTH/COMMENT (and their _INTL forms), CNTY/STATE/
// DXCC for Japanese stations, GRIDSQUARE, the QSL fields from Qsl; and every
// field's own text as APP_ZARO_<FIELD> (APP_ZARO_<FIELD>_CP932 in hex where
// the CP932 bytes would not come back from UTF-8; APP_ZARO_EMPTY names the
// fields that hold no text at all), so that the log comes back byte for byte.
//
// In: the same fields read back; where APP_ZARO_ texts are there they are
// taken as they are, the rest is made from ADIF's own fields.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/band.h"
#include "zaro/interchange/adif_record.h"
#include "zaro/interchange/export_text.h"
#include "zaro/interchange/station_time.h"
#include "zaro/interchange/log_records.h"
#include "zaro/interchange/station_time.h"

namespace zaro {

struct ExportedContact {
  std::vector<AdifField> fields;
  int adx_only_texts = 0;          // log texts that are not ASCII (left out of .adi)
  std::vector<std::string> notes;  // what could not be said in ADIF's own fields
};
ExportedContact contact_to_adif(const LogTexts& t, const StationZone& zone);
// The same fields, in the same order, handed to out as they are made (a sink
// as export_text.h describes: AdiRecordOut, AdxRecordOut); notes appended to
// *notes. Returns adx_only_texts.
template <class Sink>
int contact_fields(const LogTextViews& t, const StationZone& zone, Sink* out, std::vector<std::string>* notes);

// What an import knows of one contact: its texts for the log, what it may
// confirm, and what matching compares.
struct ImportedContact {
  RecordImage texts;  // as the log files will hold them
  std::array<bool, kFieldCount> own{};  // the text came from zaro's own APP_ZARO_ field
  bool from_zaro = false;           // all twelve did
  char confirm = 0;                 // 'L' LoTW, 'E' eQSL, '*' a card; 0 none
  long long utc = 0;                // start, UTC seconds
  std::vector<std::string> notes;   // texts cut or changed on the way
  // Control characters of a UTF-8 text made blanks before it was converted
  // (contact_texts_finish counts them with the rest).
  std::array<uint8_t, kFieldCount> blanked{};
};

// The last step of every imported contact, once its texts are made: each
// control byte of a text (0x00-0x1F, 0x7F) becomes a blank, so that nothing
// a file holds acts on a screen, a terminal or the speech server, and each
// comma the full-width comma "，", so that the backup text (fields parted by
// commas) carries every record; a text that grows past its field is cut as
// any other. One note for the record says what was replaced.
void contact_texts_finish(ImportedContact* c);

// *out: a contact as ImportedContact() makes it, filled in here (an import
// makes each in its place). lotw: the file is a LoTW report (APP_LoTW_
// fields in its header or records), whose QSL_RCVD Y is a LoTW confirmation. False with *why for a
// record that cannot be a contact (no CALL, QSO_DATE or TIME_ON, or one that
// does not parse); *out may be left part made then. The second form takes
// the record's fields by name.
bool adif_to_contact(const AdifFields& r, bool lotw, const StationZone& zone, ImportedContact* out,
                     std::string* why);
bool adif_to_contact(const AdifRecord& r, bool lotw, const StationZone& zone, ImportedContact* out,
                     std::string* why);

// Pieces shared with the CSV.
// The text for field f, cut to its width at a character boundary; a note
// when cut.
std::string fit_field(int f, std::string_view cp932, const char* what, std::vector<std::string>* notes);
// Field f of *t holds text as fit_field makes it (and its note); a text that
// fits as it stands is stored with no copy made.
void put_fitted(RecordImage* t, int f, std::string_view text, const char* what, std::vector<std::string>* notes);
// UTF-8 to CP932, "?" for each character CP932 has no form for (and each
// byte that is not UTF-8); *changed tells whether any was.
std::string utf8_to_cp932_lossy(std::string_view utf8, bool* changed);
// Frq&Mode from a frequency (or, without one, a band) and a mode, within 12
// bytes: the band and the mode kept whole, decimals dropped first.
std::string frq_mode_text(bool has_hz, long long hz, const Band* band, const std::string& mode);
// A Japanese call sign (JA-JS, 7J-7N, 8J-8N).
bool japanese_call(std::string_view call);
// A QSO time written HHMM or HHMMSS.
bool parse_hhmm(std::string_view s, CivilTime* t);

}  // namespace zaro
