// Reads an .adi file with adif-parser-ts and prints what it found, one line
// each: "header NAME=VALUE", then "record N" and "NAME=VALUE" for each field
// of record N, names as the parser gives them (lower case).
// Run: node read_adi.js FILE, with NODE_PATH at the node_modules holding it.
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');
const text = fs.readFileSync(process.argv[2], 'latin1');
const parsed = AdifParser.parseAdi(text);
const out = [];
for (const [k, v] of Object.entries(parsed.header || {})) out.push(`header ${k}=${v}`);
(parsed.records || []).forEach((r, i) => {
  out.push(`record ${i}`);
  for (const [k, v] of Object.entries(r)) out.push(`${k}=${v}`);
});
process.stdout.write(out.join('\n') + '\n');
