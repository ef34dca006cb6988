// Reads an .adi file with adif-parser-ts and prints what it found as JSON:
// { header: {...}, records: [{field: value, ...}, ...] }, field names as the
// parser gives them (lower case). Run: node read_adi.js FILE (NODE_PATH at
// the node_modules that holds the parser).
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');
const text = fs.readFileSync(process.argv[2], 'latin1');
const parsed = AdifParser.parseAdi(text);
process.stdout.write(JSON.stringify(parsed));
