// Test builders shared by every suite live in this folder.
