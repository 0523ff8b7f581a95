// For each image (raw bytes, 2^N of them), the product terms of a logic minimizer's
// sum-of-products cover: each of the eight output bits alone (summed), and all eight as
// one multiple-output cover. A minimizer knows nothing of a default or of later lines
// winning, so these are the counts a table of this kind is measured against.
// Usage: node espresso_compare.js IMAGE.bin...  (the minimizer's module from ESPRESSO_MODULE)
'use strict';
const { minimize } = require(process.env.ESPRESSO_MODULE || 'espresso-logic-minimizer');
const fs = require('fs');

for (const path of process.argv.slice(2)) {
  const bytes = fs.readFileSync(path);
  const n = Math.log2(bytes.length);
  if (!Number.isInteger(n)) {
    console.error(`${path}: ${bytes.length} bytes, not a power of two`);
    process.exit(2);
  }
  const address = (a) => a.toString(2).padStart(n, '0');
  let perBit = 0;
  for (let bit = 7; bit >= 0; --bit) {
    const pla = [`.i ${n}`, '.o 1', '.type fr'];
    for (let a = 0; a < bytes.length; ++a) pla.push(`${address(a)} ${(bytes[a] >> bit) & 1}`);
    pla.push('.e');
    perBit += minimize(pla).length;
  }
  const all = [`.i ${n}`, '.o 8', '.type fr'];
  for (let a = 0; a < bytes.length; ++a) all.push(`${address(a)} ${bytes[a].toString(2).padStart(8, '0')}`);
  all.push('.e');
  console.log(`${path} ${n} ${perBit} ${minimize(all).length}`);
}
