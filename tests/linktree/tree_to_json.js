// Evaluates a tree file as a web page's tree-menu script would, with stand-ins that rebuild the
// tree, and prints it as JSON together with the globals the file defined.
'use strict';
const fs = require('fs');
const vm = require('vm');

const file = process.argv[2];
const context = {
  gFld: (name, url) => ({ kind: 'folder', name, url, children: [] }),
  gLnk: (location, name, url) => ({ kind: 'link', location, name, url }),
  insFld: (parent, folder) => { parent.children.push(folder); return folder; },
  insDoc: (parent, link) => { parent.children.push(link); return link; },
};
const given = new Set(Object.keys(context));
vm.createContext(context);
vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
const globals = Object.keys(context).filter((key) => !given.has(key)).sort();
process.stdout.write(JSON.stringify({ globals, tree: context.foldersTree }));
