#pragma once
// A new record for a record type code.

class RefAnim;

RefAnim* CreateRefAnim(int code);
