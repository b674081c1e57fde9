// The game's texts in English, one entry per text number. An entry is the entry mark and its
// text in double quotes; entries are numbered in file order, and the comment line before each
// gives its number. Texts that no built part of the game shows yet are empty.

// 0
//+ ""
// 1
//+ ""
// 2
//+ ""
// 3
//+ "Sessions"
// 4
//+ "Players"
// 5
//+ "Terrain"
// 6
//+ ""
// 7
//+ ""
// 8
//+ "Name"
// 9
//+ ""
// 10
//+ ""
// 11
//+ ""
// 12
//+ "New"
// 13
//+ "Join"
// 14
//+ ""
// 15
//+ ""
// 16
//+ "Delete"
// 17
//+ ""
// 18
//+ ""
// 19
//+ "Choose the map of the network game"
// 20
//+ ""
// 21
//+ ""
// 22
//+ ""
// 23
//+ ""
// 24
//+ ""
// 25
//+ ""
// 26
//+ ""
// 27
//+ ""
// 28
//+ ""
// 29
//+ ""
// 30
//+ ""
// 31
//+ ""
// 32
//+ ""
// 33
//+ ""
// 34
//+ ""
// 35
//+ "COM1"
// 36
//+ "COM2"
// 37
//+ "COM3"
// 38
//+ "COM4"
// 39
//+ "9600"
// 40
//+ "19200"
// 41
//+ "38400"
// 42
//+ "57600"
// 43
//+ "115200"
// 44
//+ "Port"
// 45
//+ "Speed"
// 46
//+ ""
// 47
//+ "Address of the host (empty: search the network)"
// 48
//+ "Network Game"
// 49
//+ "Connection"
// 50
//+ ""
// 51
//+ "IPX"
// 52
//+ "Internet TCP/IP"
// 53
//+ ""
// 54
//+ "Serial link"
// 55
//+ ""
// 56
//+ ""
// 57
//+ ""
// 58
//+ "OK"
// 59
//+ "Cancel"
// 60
//+ ""
// 61
//+ "Unknown"
// 62
//+ ""
// 63
//+ "%s is ready: waiting for the others"
// 64
//+ ""
// 65
//+ ""
// 66
//+ ""
// 67
//+ ""
// 68
//+ ""
// 69
//+ ""
// 70
//+ ""
// 71
//+ ""
// 72
//+ ""
// 73
//+ ""
// 74
//+ ""
// 75
//+ ""
// 76
//+ ""
// 77
//+ "Network Sessions"
// 78
//+ ""
// 79
//+ ""
// 80
//+ "Laser"
// 81
//+ "Psycho"
// 82
//+ "Pyro"
// 83
//+ "Tough"
// 84
//+ "Sniper"
// 85
//+ "Explosives Expert"
// 86
//+ "Spy"
// 87
//+ "Engineer"
// 88
//+ "Construction Robot"
// 89
//+ "Hummer"
// 90
//+ "Mobile Radar"
// 91
//+ "Shock Vehicle"
// 92
//+ "Disrupter"
// 93
//+ "Cruiser"
// 94
//+ "Destroyer"
// 95
//+ "Battlecruiser"
// 96
//+ "Scout"
// 97
//+ "Stealth"
// 98
//+ "Fighter"
// 99
//+ "Heavy Tank"
// 100
//+ "Light Tank"
// 101
//+ "Medium Tank"
// 102
//+ "Mortar Tank"
// 103
//+ "Attack Copter"
// 104
//+ "Bug"
// 105
//+ "Bomber Copter"
// 106
//+ "Wasp"
// 107
//+ "Mobile Missile"
// 108
//+ "Gunboat"
// 109
//+ "APC"
// 110
//+ "Missile Ship"
// 111
//+ "Radar"
// 112
//+ "Weapons Factory"
// 113
//+ "Air Hangar"
// 114
//+ "Robot Factory"
// 115
//+ "Teleporter"
// 116
//+ "Bunker"
// 117
//+ "Research Facility"
// 118
//+ "Refinery"
// 119
//+ "Force Generator"
// 120
//+ "Shipyard"
// 121
//+ "Anti Tank Gun"
// 122
//+ "Anti Missile Gun"
// 123
//+ "Heavy Gun"
// 124
//+ "Anti Air Gun"
// 125
//+ "Mine"
// 126
//+ "Deep Mine"
// 127
//+ "Store"
// 128
//+ "Attack Copter Debris"
// 129
//+ "Bomber Copter Debris"
// 130
//+ "Prison"
// 131
//+ "POW Camp"
// 132
//+ "Comms Tower"
// 133
//+ "Intelligence"
// 134
//+ "Interrogation"
// 135
//+ "Vault"
// 136
//+ "Manufacture Facility"
// 137
//+ "Viper HQ"
// 138
//+ "Senate"
// 139
//+ "Command Centre"
// 140
//+ "Tech Centre"
// 141
//+ "Weather Centre"
// 142
//+ "Wall Tower"
// 143
//+ "Defence Tower"
// 144
//+ "Gun Tower"
// 145
//+ "Wall"
// 146
//+ ""
// 147
//+ "Bridge"
// 148
//+ "Laser"
// 149
//+ "Psycho"
// 150
//+ "Pyro"
// 151
//+ "Tough"
// 152
//+ "Sniper"
// 153
//+ "Ex. Expert"
// 154
//+ "Spy"
// 155
//+ "Engineer"
// 156
//+ "Constructor"
// 157
//+ "Hummer"
// 158
//+ "M. Radar"
// 159
//+ "Shock"
// 160
//+ "Disrupter"
// 161
//+ "Cruiser"
// 162
//+ "Destroyer"
// 163
//+ "B.Cruiser"
// 164
//+ "Scout"
// 165
//+ "Stealth"
// 166
//+ "Fighter"
// 167
//+ "Heavy Tank"
// 168
//+ "Light Tank"
// 169
//+ "Medium Tank"
// 170
//+ "Mortar Tank"
// 171
//+ "A. Copter"
// 172
//+ "Wasp"
// 173
//+ "B. Copter"
// 174
//+ "M. Missile"
// 175
//+ "Gunboat"
// 176
//+ "APC"
// 177
//+ "M. Ship"
// 178
//+ "Radar"
// 179
//+ "Weapons Fac."
// 180
//+ "Robot Fac."
// 181
//+ "Air Hangar"
// 182
//+ "Teleporter"
// 183
//+ "Bunker"
// 184
//+ "Research"
// 185
//+ "Refinery"
// 186
//+ "Force Gen."
// 187
//+ "Shipyard"
// 188
//+ "AT Gun"
// 189
//+ "AM Gun"
// 190
//+ "Heavy Gun"
// 191
//+ "AA Gun"
// 192
//+ "Mine"
// 193
//+ "Deep Mine"
// 194
//+ "Store"
// 195
//+ "Debris"
// 196
//+ "Debris"
// 197
//+ "Prison"
// 198
//+ "POW Camp"
// 199
//+ "Comms"
// 200
//+ "Intel."
// 201
//+ "Interrog."
// 202
//+ "Vault"
// 203
//+ "Manufacture"
// 204
//+ "Viper HQ"
// 205
//+ "Senate"
// 206
//+ "Command"
// 207
//+ "Tech"
// 208
//+ "Weather"
// 209
//+ "Wall Tower"
// 210
//+ "Def. Tower"
// 211
//+ "Gun Tower"
// 212
//+ "Wall"
// 213
//+ ""
// 214
//+ "Bridge"
// 215
//+ ""
// 216
//+ ""
// 217
//+ ""
// 218
//+ ""
// 219
//+ ""
// 220
//+ ""
// 221
//+ ""
// 222
//+ ""
// 223
//+ ""
// 224
//+ ""
// 225
//+ ""
// 226
//+ ""
// 227
//+ "Game Menu"
// 228
//+ ""
// 229
//+ ""
// 230
//+ ""
// 231
//+ "Off"
// 232
//+ "On"
// 233
//+ ""
// 234
//+ ""
// 235
//+ "Credits"
// 236
//+ "Construction complete"
// 237
//+ "Teleporter charged"
// 238
//+ ""
// 239
//+ "Upgrade complete"
// 240
//+ "Territory taken"
// 241
//+ "Flag raised"
// 242
//+ "Cannot build there"
// 243
//+ ""
// 244
//+ "Sold"
// 245
//+ "Unit under attack"
// 246
//+ "Flag under attack"
// 247
//+ "Building under attack"
// 248
//+ ""
// 249
//+ ""
// 250
//+ ""
// 251
//+ ""
// 252
//+ ""
// 253
//+ ""
// 254
//+ ""
// 255
//+ ""
// 256
//+ ""
// 257
//+ ""
// 258
//+ ""
// 259
//+ ""
// 260
//+ ""
// 261
//+ ""
// 262
//+ ""
// 263
//+ ""
// 264
//+ "Quit"
// 265
//+ "Campaign"
// 266
//+ "Multiplayer"
// 267
//+ ""
// 268
//+ "Options"
// 269
//+ ""
// 270
//+ "Main Menu"
// 271
//+ ""
// 272
//+ ""
// 273
//+ "Load this saved game? A game in progress is lost."
// 274
//+ "Desert"
// 275
//+ "Forest"
// 276
//+ "Volcanic"
// 277
//+ "Snow"
// 278
//+ "Jungle"
// 279
//+ "Outland"
// 280
//+ ""
// 281
//+ "Paused"
// 282
//+ ""
// 283
//+ ""
// 284
//+ ""
// 285
//+ ""
// 286
//+ ""
// 287
//+ ""
// 288
//+ "No"
// 289
//+ ""
// 290
//+ ""
// 291
//+ ""
// 292
//+ "Skirmish"
// 293
//+ ""
// 294
//+ ""
// 295
//+ ""
// 296
//+ ""
// 297
//+ "Objectives"
// 298
//+ ""
// 299
//+ "Are you sure?"
// 300
//+ "Main Menu"
// 301
//+ "Desktop"
// 302
//+ ""
// 303
//+ "Do you really want to quit?"
// 304
//+ ""
// 305
//+ ""
// 306
//+ "Delete the saved game "
// 307
//+ ""
// 308
//+ "Level details"
// 309
//+ "High Scores"
// 310
//+ "Type your name:"
// 311
//+ ""
// 312
//+ "Replace the existing profile: "
// 313
//+ "Delete the profile '"
// 314
//+ "Name"
// 315
//+ "The profile could not be deleted."
// 316
//+ "Progress"
// 317
//+ "Bullet"
// 318
//+ "Tracer"
// 319
//+ "Shell"
// 320
//+ "Heavy Shell"
// 321
//+ "Mortar Round"
// 322
//+ "Rocket"
// 323
//+ "Missile"
// 324
//+ "Large Missile"
// 325
//+ "Anti Air Missile"
// 326
//+ "Torpedo"
// 327
//+ "Bomb"
// 328
//+ "Laser"
// 329
//+ "Pulse Laser"
// 330
//+ "Flame"
// 331
//+ "Plasma Bolt"
// 332
//+ "Shock Wave"
// 333
//+ "Disruptor Beam"
// 334
//+ "Sniper Round"
// 335
//+ "Grenade"
// 336
//+ "Mine"
// 337
//+ "Depth Charge"
// 338
//+ "Cannon Ball"
// 339
//+ "Energy Ball"
// 340
//+ "Restart this level from the beginning?"
// 341
//+ ""
// 342
//+ "Statistics"
// 343
//+ ""
// 344
//+ ""
// 345
//+ ""
// 346
//+ ""
// 347
//+ ""
// 348
//+ ""
// 349
//+ ""
// 350
//+ ""
// 351
//+ ""
// 352
//+ ""
// 353
//+ "Territory Flag"
// 354
//+ "Straight"
// 355
//+ "Ballistic"
// 356
//+ "Homing"
// 357
//+ "Dropped"
// 358
//+ "Underwater"
// 359
//+ "Beam"
// 360
//+ "None"
// 361
//+ "Smoke"
// 362
//+ "Fire"
// 363
//+ "Vapour"
// 364
//+ "Sparks"
// 365
//+ "Dust"
// 366
//+ "Steam"
// 367
//+ "Glow"
// 368
//+ "Bubbles"
// 369
//+ "Long Smoke"
// 370
//+ ""
// 371
//+ ""
// 372
//+ ""
// 373
//+ ""
// 374
//+ ""
// 375
//+ ""
// 376
//+ ""
// 377
//+ ""
// 378
//+ ""
// 379
//+ "Terrain on or off"
// 380
//+ "Territories filled or outlined"
// 381
//+ "Units and buildings on or off"
// 382
//+ ""
// 383
//+ ""
// 384
//+ ""
// 385
//+ ""
// 386
//+ ""
// 387
//+ ""
// 388
//+ ""
// 389
//+ ""
// 390
//+ ""
// 391
//+ ""
// 392
//+ ""
// 393
//+ ""
// 394
//+ ""
// 395
//+ ""
// 396
//+ ""
// 397
//+ ""
// 398
//+ ""
// 399
//+ ""
// 400
//+ ""
// 401
//+ ""
// 402
//+ "Controls"
// 403
//+ "Sound"
// 404
//+ "Graphics"
// 405
//+ "Sound effects"
// 406
//+ "Speech"
// 407
//+ "Music"
// 408
//+ "Graphic Options"
// 409
//+ "Sound Options"
// 410
//+ "Control Options"
// 411
//+ "Not ready"
// 412
//+ "Conquest"
// 413
//+ "Territories"
// 414
//+ "Command centres"
// 415
//+ "Timed game"
// 416
//+ ""
// 417
//+ "Heroes"
// 418
//+ ""
// 419
//+ "Closed"
// 420
//+ ""
// 421
//+ "Human"
// 422
//+ "Computer"
// 423
//+ "N/A"
// 424
//+ "Resolution"
// 425
//+ "Master volume"
// 426
//+ "Easy"
// 427
//+ ""
// 428
//+ ""
// 429
//+ "Normal"
// 430
//+ ""
// 431
//+ "Hard"
// 432
//+ "Detail textures"
// 433
//+ "Reflections"
// 434
//+ "Shadows"
// 435
//+ "Detail level"
// 436
//+ "8-bit"
// 437
//+ "16-bit"
// 438
//+ "32-bit"
// 439
//+ "Screen format"
// 440
//+ "Texture format"
// 441
//+ ""
// 442
//+ "Camera turn speed"
// 443
//+ "Camera pitch speed"
// 444
//+ "Zoom step"
// 445
//+ ""
// 446
//+ ""
// 447
//+ ""
// 448
//+ ""
// 449
//+ ""
// 450
//+ ""
// 451
//+ "Level"
// 452
//+ "Game type"
// 453
//+ "Send"
// 454
//+ "Start credits"
// 455
//+ "Unit limit"
// 456
//+ "Tech level"
// 457
//+ "Players"
// 458
//+ ""
// 459
//+ ""
// 460
//+ ""
// 461
//+ "Difficulty"
// 462
//+ "Level reached"
// 463
//+ "Missions played"
// 464
//+ "Objectives"
// 465
//+ "Level"
// 466
//+ "Version"
// 467
//+ "Size"
// 468
//+ "Player"
// 469
//+ "min"
// 470
//+ "sec"
// 471
//+ "Comment"
// 472
//+ "Next Mission"
// 473
//+ "Buildings"
// 474
//+ "Peak credits"
// 475
//+ "Units"
// 476
//+ "You"
// 477
//+ "Opponent"
// 478
//+ ""
// 479
//+ "Map"
// 480
//+ ""
// 481
//+ "Minutes"
// 482
//+ ""
// 483
//+ ""
// 484
//+ ""
// 485
//+ ""
// 486
//+ "Statistics"
// 487
//+ ""
// 488
//+ ""
// 489
//+ ""
// 490
//+ "Nearest Command Centre"
// 491
//+ "Nearest Construction Robot"
// 492
//+ "Nearest Engineer"
// 493
//+ "Nearest ship"
// 494
//+ "Nearest aircraft"
// 495
//+ "Nearest ground unit"
// 496
//+ "Next nearest"
// 497
//+ "Previous nearest"
// 498
//+ ""
// 499
//+ ""
// 500
//+ ""
// 501
//+ ""
// 502
//+ ""
// 503
//+ ""
// 504
//+ "Messages"
// 505
//+ "Objectives"
// 506
//+ ""
// 507
//+ "Units"
// 508
//+ "Tech level"
// 509
//+ "Territories"
// 510
//+ "Armour research"
// 511
//+ "Speed research"
// 512
//+ "Weapon research"
// 513
//+ "Building armour research"
// 514
//+ "High score"
// 515
//+ "Score"
// 516
//+ ""
// 517
//+ ""
// 518
//+ "Your best"
// 519
//+ ""
// 520
//+ "Panel"
// 521
//+ "Text"
// 522
//+ ""
// 523
//+ ""
// 524
//+ "Select a Mission"
// 525
//+ "Choose a Profile"
// 526
//+ "Leave the game for the main menu or the desktop?"
// 527
//+ "Quit to the main menu?"
// 528
//+ "Quit to the desktop?"
// 529
//+ "%s is ready"
// 530
//+ "Time left"
// 531
//+ "No profiles yet:"
// 532
//+ "choose New to make one."
// 533
//+ "Objective complete"
// 534
//+ "Objective not complete"
// 535
//+ "Apply"
// 536
//+ "The enemy holds the field, for now."
// 537
//+ "Regroup and try again."
// 538
//+ "A hard lesson, Commander."
// 539
//+ "Headquarters expects better."
// 540
//+ "The troops await new orders."
// 541
//+ "Study the ground and strike again."
// 542
//+ "This battle is lost, not the war."
// 543
//+ "Retreat is not defeat."
// 544
//+ "The enemy was ready this time."
// 545
//+ "Mission failed."
// 546
//+ "A fine victory, Commander."
// 547
//+ "The enemy will remember this day."
// 548
//+ "Textbook tactics."
// 549
//+ "Headquarters sends its congratulations."
// 550
//+ "Not a moment too soon."
// 551
//+ "The sector is ours."
// 552
//+ "Well fought, the troops are proud."
// 553
//+ "A victory for the history books."
// 554
//+ "They never saw it coming."
// 555
//+ "Mission accomplished."
// 556
//+ ""
// 557
//+ ""
// 558
//+ ""
// 559
//+ ""
// 560
//+ ""
// 561
//+ ""
// 562
//+ ""
// 563
//+ ""
// 564
//+ ""
// 565
//+ ""
// 566
//+ ""
// 567
//+ ""
// 568
//+ ""
// 569
//+ ""
// 570
//+ ""
// 571
//+ ""
// 572
//+ ""
// 573
//+ ""
// 574
//+ ""
// 575
//+ ""
// 576
//+ "Profiles"
// 577
//+ ""
// 578
//+ "Refresh"
// 579
//+ "Game time"
// 580
//+ "Ambient"
// 581
//+ "Scroll speed"
// 582
//+ "Minimise"
// 583
//+ "Pin the panel"
// 584
//+ "Gamma"
// 585
//+ "Defaults"
// 586
//+ "Quit Game"
// 587
//+ "Restart Level"
// 588
//+ "Resume Game"
// 589
//+ "R"
// 590
//+ "G"
// 591
//+ "B"
// 592
//+ "A"
// 593
//+ ""
// 594
//+ ""
// 595
//+ ""
// 596
//+ ""
// 597
//+ ""
// 598
//+ ""
// 599
//+ ""
// 600
//+ ""
// 601
//+ ""
// 602
//+ ""
// 603
//+ ""
// 604
//+ ""
// 605
//+ ""
// 606
//+ ""
// 607
//+ ""
// 608
//+ ""
// 609
//+ ""
// 610
//+ ""
// 611
//+ ""
// 612
//+ ""
// 613
//+ ""
// 614
//+ ""
// 615
//+ ""
// 616
//+ ""
// 617
//+ ""
// 618
//+ ""
// 619
//+ ""
// 620
//+ ""
// 621
//+ ""
// 622
//+ ""
// 623
//+ ""
// 624
//+ ""
// 625
//+ ""
// 626
//+ ""
// 627
//+ ""
// 628
//+ ""
// 629
//+ ""
// 630
//+ ""
// 631
//+ ""
// 632
//+ ""
// 633
//+ ""
// 634
//+ ""
// 635
//+ ""
// 636
//+ ""
// 637
//+ ""
// 638
//+ ""
// 639
//+ ""
// 640
//+ ""
// 641
//+ ""
// 642
//+ ""
// 643
//+ ""
// 644
//+ ""
// 645
//+ ""
// 646
//+ ""
// 647
//+ ""
// 648
//+ ""
// 649
//+ ""
// 650
//+ ""
// 651
//+ ""
// 652
//+ ""
// 653
//+ ""
// 654
//+ ""
// 655
//+ ""
// 656
//+ ""
// 657
//+ ""
// 658
//+ ""
// 659
//+ ""
// 660
//+ ""
// 661
//+ ""
// 662
//+ ""
// 663
//+ ""
// 664
//+ ""
// 665
//+ ""
// 666
//+ ""
// 667
//+ ""
// 668
//+ ""
// 669
//+ ""
// 670
//+ ""
// 671
//+ ""
// 672
//+ ""
// 673
//+ ""
// 674
//+ ""
// 675
//+ ""
// 676
//+ ""
// 677
//+ ""
// 678
//+ ""
// 679
//+ ""
// 680
//+ ""
// 681
//+ ""
// 682
//+ ""
// 683
//+ ""
// 684
//+ ""
// 685
//+ "Score"
// 686
//+ "Units"
// 687
//+ "Killed"
// 688
//+ "Own"
// 689
//+ "Peak"
// 690
//+ "Credits"
// 691
//+ ""
// 692
//+ "Winner"
// 693
//+ "Out at %02d:%02d"
// 694
//+ ""
// 695
//+ ""
// 696
//+ "Particles"
// 697
//+ "Force effects"
// 698
//+ "Anti-aliasing"
// 699
//+ "Mip-mapping"
// 700
//+ "Vsync"
// 701
//+ "Loading"
// 702
//+ ""
// 703
//+ ""
// 704
//+ "Unit limit reached"
// 705
//+ ""
// 706
//+ ""
// 707
//+ ""
// 708
//+ ""
// 709
//+ ""
// 710
//+ ""
// 711
//+ ""
// 712
//+ ""
// 713
//+ "Capture a territory's flag to earn its income."
// 714
//+ "Each territory you hold adds to your credits over time."
// 715
//+ "Guard your flags: a lost flag takes its income with it."
// 716
//+ "Research raises your tech level and opens new units."
// 717
//+ "Factories repair and upgrade the units beside them."
// 718
//+ "Group units with Ctrl and a number; call them back with the number."
// 719
//+ ""
// 720
//+ "Helicopters carry troops across water and mountains."
// 721
//+ ""
// 722
//+ "Engineers repair bridges and buildings in the field."
// 723
//+ "Scouts reveal the map ahead of an attack."
// 724
//+ ""
// 725
//+ "Press the pause key to stop the game at any time."
// 726
//+ "A timed game is won by the highest score when the time runs out."
// 727
//+ "Build anti-aircraft guns before the enemy's planes arrive."
// 728
//+ "Player"
// 729
//+ ""
// 730
//+ ""
// 731
//+ "Set every option back to its default."
// 732
//+ ""
// 733
//+ ""
// 734
//+ "Deselect after order"
// 735
//+ "Load Game"
// 736
//+ "Load"
// 737
//+ "Back"
// 738
//+ "Please type another name."
// 739
//+ "The host did not send its game set-up. Please choose a session again."
