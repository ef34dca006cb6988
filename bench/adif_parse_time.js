// adif-parser-ts's parse of one .adi file, timed inside node (its start-up
// and the file's read not counted): the median of RUNS parses, in ms.
// Run: NODE_PATH=<node_modules holding it> node adif_parse_time.js FILE [RUNS]
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');
const text = fs.readFileSync(process.argv[2], 'latin1');
const runs = Number(process.argv[3] || 30);
const times = [];
let records = 0;
for (let i = 0; i < runs; ++i) {
  const t0 = process.hrtime.bigint();
  const parsed = AdifParser.parseAdi(text);
  times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  records = (parsed.records || []).length;
}
times.sort((a, b) => a - b);
process.stdout.write(`${times[Math.floor(runs / 2)].toFixed(3)} ${records}\n`);
